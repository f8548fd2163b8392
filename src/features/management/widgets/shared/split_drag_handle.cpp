/*
 * Turns left-button mouse events into drag signals along one axis. Each move reports the step
 * since the previous event, so the owner adds the steps up. The mouse handlers leave dragging_
 * alone; it changes through setDragging, which repaints.
 */
#include "features/management/widgets/shared/split_drag_handle.h"

#include <QMouseEvent>

namespace orvo {

SplitDragHandle::SplitDragHandle(Qt::Orientation movement, QWidget* parent) : QWidget(parent), movement_(movement) {
  setCursor(movement == Qt::Horizontal ? Qt::SplitHCursor : Qt::SizeVerCursor);
}

void SplitDragHandle::setDragging(bool dragging) {
  if (dragging_ == dragging) return;
  dragging_ = dragging;
  update();
}

double SplitDragHandle::along(QMouseEvent* event) const {
  return movement_ == Qt::Horizontal ? event->globalPosition().x() : event->globalPosition().y();
}

void SplitDragHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  last_ = along(event);
  Q_EMIT dragStarted();
}

void SplitDragHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const double now = along(event);
  Q_EMIT dragMoved(now - last_);
  // Moving from 100 to 104 and back to 103 reports 4, then -1.
  last_ = now;
}

void SplitDragHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT dragEnded();
}

}  // namespace orvo
