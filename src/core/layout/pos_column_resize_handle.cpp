#include "core/layout/pos_column_resize_handle.h"

#include "platform/ui/look.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo {

PosColumnResizeHandle::PosColumnResizeHandle(QWidget* parent, int stripWidth)
    : QWidget(parent), stripWidth_(stripWidth) {
  setObjectName(QStringLiteral("posColumnResizeHandle"));
  setCursor(Qt::SplitHCursor);
  setFixedWidth(stripWidth_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void PosColumnResizeHandle::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  update();
}

void PosColumnResizeHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorTokens colours = tokensOf(this).colors;
  const QColor edge = active_ ? colours.borderStrong : colours.border;
  painter.setPen(QPen(edge, 1));
  painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
  painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours.muted);
  const QPointF centre(width() / 2.0, height() / 2.0);
  for (int i = -1; i <= 1; ++i) painter.drawEllipse(centre + QPointF(0, i * 6.0), 1.5, 1.5);
}

void PosColumnResizeHandle::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  lastX_ = event->globalPosition().x();
  Q_EMIT dragStarted();
}

void PosColumnResizeHandle::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  const qreal x = event->globalPosition().x();
  const qreal dx = x - lastX_;
  lastX_ = x;
  if (dx != 0) Q_EMIT dragUpdated(dx);
}

void PosColumnResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  dragging_ = false;
  Q_EMIT dragEnded();
}

bool PosColumnResizeHandle::event(QEvent* event) {
  // A grab taken away (a pop-up, the window losing the pointer) ends the drag like a cancel.
  if (event->type() == QEvent::UngrabMouse && dragging_) {
    dragging_ = false;
    Q_EMIT dragEnded();
  }
  return QWidget::event(event);
}

}  // namespace orvo
