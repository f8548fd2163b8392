/*
 * Holds dialog content against the bottom edge and closes the shell when the painted barrier
 * around it is tapped. bottomSheetBuilder() hides the shell's own scrim and wraps the content in
 * the frame. Resizes, layout requests from the content, keyboard inset changes and a new height
 * share all end in place(), which works out the geometry afresh.
 */
#include "features/pos/dialogs/pos_bottom_sheet.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "core/widgets/pos_soft_keyboard.h"
#include "platform/ui/pos_blur_scrim.h"

namespace orvo {

PosBottomSheetFrame::PosBottomSheetFrame(PosBlurredDialogShell& shell, QWidget* content, qreal maxHeight)
    : shell_(&shell), content_(content), maxHeight_(maxHeight) {
  setObjectName(QStringLiteral("posBottomSheet"));
  content_->setParent(this);
  content_->installEventFilter(this);
  connect(&PosSoftKeyboard::insetListenable(), &SoftKeyboardInset::changed, this, [this] { place(); });
}

void PosBottomSheetFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 138));  // the barrier: black at 54 %
}

void PosBottomSheetFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !content_->geometry().contains(event->position().toPoint())) {
    shell_->dismiss();
  }
}

void PosBottomSheetFrame::resizeEvent(QResizeEvent*) { place(); }

bool PosBottomSheetFrame::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed; returning false lets the content handle it as usual.
  if (watched == content_ && event->type() == QEvent::LayoutRequest) place();
  return false;
}

void PosBottomSheetFrame::setMaxHeight(qreal maxHeight) {
  maxHeight_ = maxHeight;
  place();
}

int PosBottomSheetFrame::room() const {
  // An inset taller than the frame gives 0, never a negative height.
  return std::max(0, height() - static_cast<int>(PosSoftKeyboard::manualInset()));
}

void PosBottomSheetFrame::dismiss() { shell_->dismiss(); }

void PosBottomSheetFrame::place() {
  const int room = this->room();
  int h = content_->hasHeightForWidth() ? content_->heightForWidth(width()) : content_->sizeHint().height();
  // The upper limits win over the content's minimum: with room 800 and a share of 0.9, content
  // asking for 1000 gets 720 and starts at y = 80.
  h = std::min({std::max(h, content_->minimumSizeHint().height()), static_cast<int>(room * maxHeight_), room});
  content_->setGeometry(0, room - h, width(), h);
}

PosDialogBuilder bottomSheetBuilder(PosDialogBuilder builder) {
  return [builder = std::move(builder)](PosBlurredDialogShell& shell) -> QWidget* {
    shell.scrim()->hide();
    QWidget* content = builder(shell);
    return new PosBottomSheetFrame(shell, content);
  };
}

}  // namespace orvo
