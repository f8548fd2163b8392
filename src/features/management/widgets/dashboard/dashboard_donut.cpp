/*
 * Turns a list of values into ring segments and strokes them with a thick flat pen. donutArcs does
 * the geometry without a painter, so arcs() returns the same segments that paintEvent draws at the
 * widget's current size. setSlices stores the data and asks for a repaint; the segments are worked
 * out afresh each time.
 */
#include "features/management/widgets/dashboard/dashboard_donut.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo {

QList<DonutArc> donutArcs(const QList<double>& values, const QList<QColor>& colours, QSizeF box, bool modern) {
  QList<DonutArc> arcs;
  const qreal side = std::min(box.width(), box.height());
  if (side <= 0) return arcs;
  const qreal outer = side / 2;
  const qreal width = (modern ? 0.38 : 0.42) * outer;
  // The radius is that of the stroke's middle. In a box of 100, classic is 21 wide at radius 39.5,
  // so it covers 29 to 50; modern is 19 wide at 37 and ends at 46.5.
  const qreal radius = modern ? 0.74 * outer : outer - width / 2;
  const QPointF centre(box.width() / 2, box.height() / 2);
  double total = 0;
  for (double value : values) total += value;
  // Written as a negation so that a NaN total stops here too, along with zero and negative sums.
  if (!(total > 0)) {
    if (!modern) arcs.append({QColor::fromRgba(0xFFDCDCDC), -90, 360, centre, radius, width});
    return arcs;
  }
  qreal start = -90;
  for (qsizetype i = 0; i < values.size(); ++i) {
    const double share = values.at(i) / total;
    if (!modern && share <= 0) continue;
    const qreal span = share * 360;
    const QColor colour = colours.isEmpty() ? QColor(Qt::gray) : colours.at(i % colours.size());
    arcs.append({colour, start, span, centre, radius, width});
    start += span;
  }
  return arcs;
}

DashboardDonut::DashboardDonut(bool modern, QWidget* parent) : QWidget(parent), modern_(modern) {
  setObjectName(QStringLiteral("categoriesDonut"));
  setLayoutDirection(Qt::LeftToRight);
}

void DashboardDonut::setSlices(const QList<double>& values, const QList<QColor>& colours) {
  values_ = values;
  colours_ = colours;
  update();
}

void DashboardDonut::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const DonutArc& arc : arcs()) {
    QPen pen(arc.colour, arc.width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const QRectF box(arc.centre.x() - arc.radius, arc.centre.y() - arc.radius, 2 * arc.radius, 2 * arc.radius);
    // Qt counts angles anticlockwise from three o'clock, in sixteenths of a degree.
    painter.drawArc(box, qRound(-arc.startDegrees * 16), qRound(-arc.spanDegrees * 16));
  }
}

}  // namespace orvo
