/*
 * Turns left-button presses, moves and releases into drag signals, with dragging_ as the one state
 * that pairs each start with one end. Other buttons are accepted but neither start nor end a drag.
 */
#include "platform/ui/drag_handle.h"

#include <QMouseEvent>

namespace orvo {

DragHandle::DragHandle(Qt::Orientation movement, QWidget* parent) : QWidget(parent), movement_(movement) {
  setCursor(movement == Qt::Horizontal ? Qt::SplitHCursor : Qt::SizeVerCursor);
}

void DragHandle::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  update();
}

qreal DragHandle::along(const QMouseEvent* event) const {
  return movement_ == Qt::Horizontal ? event->globalPosition().x() : event->globalPosition().y();
}

void DragHandle::end() {
  // Cleared before the signal, so a release followed by a lost grab reports the end once.
  dragging_ = false;
  Q_EMIT dragEnded();
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || dragging_) return;
  dragging_ = true;
  last_ = along(event);
  Q_EMIT dragStarted();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  const qreal now = along(event);
  const qreal delta = now - last_;
  // Each report starts from the last one: a press at 100 and moves to 104 and 101 give +4, then
  // -3.
  last_ = now;
  if (delta != 0) Q_EMIT dragUpdated(delta);
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && dragging_) end();
}

bool DragHandle::event(QEvent* event) {
  if (event->type() == QEvent::UngrabMouse && dragging_) end();
  return QWidget::event(event);
}

}  // namespace orvo
