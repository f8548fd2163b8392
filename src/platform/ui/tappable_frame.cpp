/*
 * Turns mouse and key events into tapped(), then hands them on to QFrame, except for the keys it
 * used.
 */
#include "platform/ui/tappable_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvo {

void TappableFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped();
  QFrame::mouseReleaseEvent(event);
}

void TappableFrame::keyPressEvent(QKeyEvent* event) {
  if (tappable_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    Q_EMIT tapped();
    // The key stays accepted; QFrame's handler would ignore it and pass it to the parent.
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace orvo
