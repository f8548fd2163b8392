/*
 * Watches the application through one event filter and turns presses, focus loss and window
 * resizes into PosSoftKeyboard calls. Their effect comes back as a change of the published inset,
 * which followInset animates into the bottom margin of the guard's layout. The filter only
 * observes and lets every event pass on. The route observer shares no members with the guard and
 * dismisses the keyboard when a dialog, side panel or bottom sheet comes or goes.
 */
#include "core/widgets/pos_touch_keyboard_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/widgets/pos_soft_keyboard.h"
#include "platform/async/spawn.h"
#include "platform/ui/overlay_host.h"

namespace orvo {

PosTouchKeyboardGuard::PosTouchKeyboardGuard(QWidget* parent)
    : QWidget(parent), paddingAnimation_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("posTouchKeyboardGuard"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("posTouchKeyboardContent"));
  layout->addWidget(content_);

  // Focus is parked here after a hide; Tab never lands on it.
  sink_ = new QWidget(this);
  sink_->setObjectName(QStringLiteral("posKeyboardSink"));
  sink_->setFocusPolicy(Qt::ClickFocus);
  sink_->setGeometry(0, 0, 0, 0);
  // The sink is one for the program, so a guard made later takes over from an earlier one; the
  // destructor clears it only while it is still this guard's.
  PosSoftKeyboard::keyboardSink = sink_;

  paddingAnimation_->setDuration(160);
  paddingAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(paddingAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyPadding(value.toInt()); });

  connect(&PosSoftKeyboard::insetListenable(), &SoftKeyboardInset::changed, this, [this] { followInset(); });
  connect(qApp, &QApplication::focusChanged, this, &PosTouchKeyboardGuard::onFocusChanged);
  qApp->installEventFilter(this);
}

PosTouchKeyboardGuard::~PosTouchKeyboardGuard() {
  // The children go after this body: a focused one hands the focus on as it goes, and the guard must not
  // hear of it any more.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  qApp->removeEventFilter(this);
  if (PosSoftKeyboard::keyboardSink == sink_) PosSoftKeyboard::keyboardSink = nullptr;
}

double PosTouchKeyboardGuard::targetPadding() const {
  return std::max(PosSoftKeyboard::platformInset(), PosSoftKeyboard::manualInset());
}

// A target equal to the present padding is ignored only at rest. If the inset becomes 200 just as
// the padding passes 200 on its way to 300, the animation must still be stopped or it would run on
// to 300. A new run starts from the present padding, so the content does not jump.
void PosTouchKeyboardGuard::followInset() {
  const int target = static_cast<int>(std::lround(targetPadding()));
  if (target == padding_ && paddingAnimation_->state() != QAbstractAnimation::Running) return;
  paddingAnimation_->stop();
  paddingAnimation_->setStartValue(padding_);
  paddingAnimation_->setEndValue(target);
  paddingAnimation_->start();
}

void PosTouchKeyboardGuard::applyPadding(int padding) {
  padding_ = padding;
  layout()->setContentsMargins(0, 0, 0, std::max(0, padding));
}

void PosTouchKeyboardGuard::resizeEvent(QResizeEvent*) { sink_->setGeometry(0, 0, 0, 0); }

bool PosTouchKeyboardGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // The same press travels up the parent chain: handle it once, for the widget it landed on.
      auto* mouse = static_cast<QMouseEvent*>(event);
      // An event's address can be used again by a later press, so the timestamp must match as
      // well. The stored pointer is only compared, never read through.
      if (event == lastPress_ && mouse->timestamp() == lastPressStamp_) break;
      auto* target = qobject_cast<QWidget*>(watched);
      // Objects that are no widgets, and widgets outside the guard or in another window, are
      // passed over before the press is remembered.
      if (!target || (target != this && !isAncestorOf(target))) break;
      lastPress_ = event;
      lastPressStamp_ = mouse->timestamp();
      onPointerDown(target, mouse->globalPosition().toPoint());
      break;
    }
    case QEvent::TouchBegin: {
      auto* touch = static_cast<QTouchEvent*>(event);
      if (event == lastPress_ && touch->timestamp() == lastPressStamp_) break;
      auto* target = qobject_cast<QWidget*>(watched);
      if (!target || touch->points().isEmpty() || (target != this && !isAncestorOf(target))) break;
      lastPress_ = event;
      lastPressStamp_ = touch->timestamp();
      onPointerDown(target, touch->points().first().globalPosition().toPoint());
      break;
    }
    case QEvent::Resize:
      if (watched == window()) onWindowMetricsChanged();
      break;
    default:
      break;
  }
  return false;
}

// The scanner rule needs both tests: a tap on another text field asks for the keyboard even with
// the scanner on. For a tap elsewhere the setting is asked first; then a text that has the focus
// keeps it and loses only the keyboard.
void PosTouchKeyboardGuard::onPointerDown(QWidget* target, const QPoint& globalPos) {
  if (PosSoftKeyboard::isEditableText(target)) {
    if (PosSoftKeyboard::scannerFieldBlocksKeyboard() && PosSoftKeyboard::pointerOverBarcodeSearch(globalPos)) {
      PosSoftKeyboard::suppressAfterScannerFocus();
    } else {
      PosSoftKeyboard::allowIme(this);
    }
    return;
  }
  if (!PosSoftKeyboard::virtualKeyboardEnabled) {
    spawn(this, [&] { return PosSoftKeyboard::blockOnScreenKeyboardOnly(); }, "touch keyboard block");
  } else if (PosSoftKeyboard::editableHasFocus()) {
    spawn(this, [&] { return PosSoftKeyboard::suppressSoftKeyboardOnly(); }, "touch keyboard suppress");
  } else {
    spawn(this, [&] { return PosSoftKeyboard::hide(); }, "touch keyboard hide");
  }
}

// Only a total loss of focus counts, such as the application being left; a move to another widget
// does nothing here.
void PosTouchKeyboardGuard::onFocusChanged(QWidget*, QWidget* now) {
  if (!now && PosSoftKeyboard::imeWanted) spawn(this, [&] { return PosSoftKeyboard::hide(); }, "touch keyboard hide");
}

// Measuring is asked for only while the keyboard is wanted. followInset runs either way, because
// the guard connects to no signal for the platform's own inset.
void PosTouchKeyboardGuard::onWindowMetricsChanged() {
  if (PosSoftKeyboard::imeWanted) {
    spawn(this, [&] { return PosSoftKeyboard::refreshInset(QPointer<QWidget>(this)); }, "touch keyboard inset");
  }
  followInset();
}

PosKeyboardRouteObserver::PosKeyboardRouteObserver(QObject* parent) : QObject(parent) {}

// Each call adds its own connections, so a host is to be observed once; a second call would
// dismiss twice for each overlay.
void PosKeyboardRouteObserver::observe(OverlayHost* host) {
  auto isRoute = [](OverlayHost::Layer layer) {
    return layer == OverlayHost::Layer::Dialog || layer == OverlayHost::Layer::SidePanel ||
           layer == OverlayHost::Layer::BottomSheet;
  };
  connect(host, &OverlayHost::overlayShown, this, [this, isRoute](QWidget*, OverlayHost::Layer layer) {
    if (isRoute(layer)) didPush();
  });
  connect(host, &OverlayHost::overlayRemoved, this, [this, isRoute](OverlayHost::Layer layer) {
    if (isRoute(layer)) didPop();
  });
}

void PosKeyboardRouteObserver::didPush() { dismiss(); }

void PosKeyboardRouteObserver::didPop() { dismiss(); }

// Unlike a tap elsewhere, this does not ask whether a text has the focus: with the keyboard
// enabled, the field behind the new layer loses it.
void PosKeyboardRouteObserver::dismiss() {
  if (PosSoftKeyboard::virtualKeyboardEnabled) {
    spawn(this, [&] { return PosSoftKeyboard::hide(); }, "touch keyboard hide");
  } else {
    spawn(this, [&] { return PosSoftKeyboard::blockOnScreenKeyboardOnly(); }, "touch keyboard block");
  }
}

}  // namespace orvo
