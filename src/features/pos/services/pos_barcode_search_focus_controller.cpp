/*
 * Keeps keyboard focus on the search field so that scanner input lands there. Between attach and
 * detach the field is registered with PosSoftKeyboard and watched for focus loss. Requests go
 * through a timer to takeFocusNow, which gives up if the view is covered or the user is typing
 * elsewhere.
 */
#include "features/pos/services/pos_barcode_search_focus_controller.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "core/widgets/pos_soft_keyboard.h"
#include "features/pos/services/pos_page_stack.h"
#include "platform/async/after_first_frame.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

PosBarcodeSearchFocusController::PosBarcodeSearchFocusController(QWidget* focusField, std::function<bool()> isEnabled,
                                                                 std::function<bool()> isMounted,
                                                                 std::function<QWidget*()> contextOf, QObject* parent)
    : QObject(parent),
      field_(focusField),
      isEnabled_(std::move(isEnabled)),
      isMounted_(std::move(isMounted)),
      contextOf_(std::move(contextOf)) {}

PosBarcodeSearchFocusController::~PosBarcodeSearchFocusController() { detach(); }

void PosBarcodeSearchFocusController::attach() {
  if (attached_) return;
  attached_ = true;
  // Shared by the whole application: the controller attached last holds the registration.
  PosSoftKeyboard::barcodeSearchFocus = field_;
  PosSoftKeyboard::scannerEnabled = isEnabled_;
  if (field_) field_->installEventFilter(this);
  afterFirstFrame(field_, [self = QPointer<PosBarcodeSearchFocusController>(this)] {
    if (self) self->requestFocus();
  });
}

void PosBarcodeSearchFocusController::detach() {
  if (!attached_) return;
  attached_ = false;
  if (field_) field_->removeEventFilter(this);
  // Clears the registration only if it is still this field's, so a controller attached later keeps
  // its own.
  if (PosSoftKeyboard::barcodeSearchFocus == field_) {
    PosSoftKeyboard::barcodeSearchFocus = nullptr;
    PosSoftKeyboard::scannerEnabled = nullptr;
  }
}

void PosBarcodeSearchFocusController::requestFocus(int delayMs) {
  if (!isEnabled_ || !isEnabled_()) return;
  ++pending_;
  // Even a delay of 0 waits for the event loop, letting the current focus change finish. The timer
  // is dropped if the controller is destroyed.
  QTimer::singleShot(std::max(delayMs, 0), this, [this] {
    --pending_;
    takeFocusNow();
  });
}

void PosBarcodeSearchFocusController::takeFocusNow() {
  // The conditions are tested again because they may have changed during the delay. A missing
  // isMounted_ counts as mounted, a missing isEnabled_ as disabled.
  if (isMounted_ && !isMounted_()) return;
  if (!isEnabled_ || !isEnabled_()) return;
  QWidget* context = contextOf_ ? contextOf_() : (field_ ? field_->window() : nullptr);
  if (!context || !field_) return;
  if (!viewIsOnTop()) return;
  if (anotherEditableHasFocus()) return;
  if (!field_->hasFocus()) field_->setFocus(Qt::OtherFocusReason);
  PosSoftKeyboard::suppressAfterScannerFocus();
}

// An overlay or modal window that contains the field does not count as covering it; any other
// visible one does.
bool PosBarcodeSearchFocusController::viewIsOnTop() const {
  const auto holdsField = [this](const QWidget* overlay) {
    return overlay == field_.data() || overlay->isAncestorOf(field_);
  };
  // A full-screen page over the selling screen hides the field.
  if (PosPageStack::covers(field_)) return false;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (!holdsField(modal) && modal != field_->window()) return false;
  }
  if (OverlayHost* host = OverlayHost::of(field_)) {
    for (OverlayHost::Layer layer : {OverlayHost::Layer::SidePanel, OverlayHost::Layer::BottomSheet,
                                     OverlayHost::Layer::Dialog}) {
      for (QWidget* overlay : host->overlays(layer)) {
        if (overlay && overlay->isVisible() && !holdsField(overlay)) return false;
      }
    }
  }
  return true;
}

bool PosBarcodeSearchFocusController::anotherEditableHasFocus() const {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return false;
  // Focus on the field or a child of it is not a rival.
  if (focused == field_.data() || field_->isAncestorOf(focused)) return false;
  return PosSoftKeyboard::isEditableText(focused);
}

bool PosBarcodeSearchFocusController::eventFilter(QObject* watched, QEvent* event) {
  // Focus lost to a button comes back after the delay; focus lost to another text field stays
  // there, as takeFocusNow refuses. The event itself is passed on.
  if (watched == field_.data() && event->type() == QEvent::FocusOut && isEnabled_ && isEnabled_()) {
    requestFocus(kRefocusAfterLossMs);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orvo
