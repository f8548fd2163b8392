#pragma once

// The top categories' donut: one ring from the top, clockwise, a slice per value in its colour, slices
// touching with flat ends and nothing in the middle. The classic ring is thicker and touches the box; it
// skips empty slices and shows a light grey ring when there is nothing to share. The modern ring is
// thinner, inset, draws every value in turn and shows nothing when there is nothing to share.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

namespace orvo {

struct DonutArc {
  QColor colour;
  qreal startDegrees = -90;  // from the x axis, clockwise (-90: the top)
  qreal spanDegrees = 0;     // clockwise
  QPointF centre;
  qreal radius = 0;  // of the ring's centre line
  qreal width = 0;   // of the ring
};

QList<DonutArc> donutArcs(const QList<double>& values, const QList<QColor>& colours, QSizeF box, bool modern);

class DashboardDonut : public QWidget {
  Q_OBJECT

public:
  DashboardDonut(bool modern, QWidget* parent = nullptr);
  void setSlices(const QList<double>& values, const QList<QColor>& colours);
  QList<DonutArc> arcs() const { return donutArcs(values_, colours_, QSizeF(size()), modern_); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool modern_;
  QList<double> values_;
  QList<QColor> colours_;
};

}  // namespace orvo
