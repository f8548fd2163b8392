/*
 * Paints a fixed-width strip with two edge lines and three centred dots, looking its colours up
 * again at each paint. Dragging is left to the base class, whose active state shows here in the
 * edge colour.
 */
#include "core/layout/pos_column_resize_handle.h"

#include "platform/ui/look.h"

#include <QPainter>

namespace orvo {

PosColumnResizeHandle::PosColumnResizeHandle(QWidget* parent, int stripWidth)
    : DragHandle(Qt::Horizontal, parent), stripWidth_(stripWidth) {
  setObjectName(QStringLiteral("posColumnResizeHandle"));
  setFixedWidth(stripWidth_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QColor PosColumnResizeHandle::edgeColor() const {
  const ColorTokens colours = tokensOf(this).colors;
  return isActive() ? colours.resizeEdgeActive : colours.resizeEdge;
}

QColor PosColumnResizeHandle::dotColor() const { return tokensOf(this).colors.resizeDots; }

void PosColumnResizeHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(edgeColor(), 1));
  // Centred on 0.5, a one-pixel line fills exactly the first pixel column; at 0 antialiasing would
  // spread it over two.
  painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
  painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(dotColor());
  const QPointF centre(width() / 2.0, height() / 2.0);
  // At height 40 the dot centres lie at 14, 20 and 26.
  for (int i = -1; i <= 1; ++i) painter.drawEllipse(centre + QPointF(0, i * 6.0), 1.5, 1.5);
}

}  // namespace orvo
