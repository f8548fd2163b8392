#pragma once

// The dashboard's sales bar chart, painted: a left gutter with the axis values, five grid lines, one
// rounded bar per point and the points' labels under the bars (every k-th one when they crowd). Each
// point wants 40 pixels (44 on a phone); when the points need more than the width there is, the chart
// keeps that width and scrolls sideways with a scrollbar that stays shown. The chart reads left to right
// in both languages.
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/models/dashboard_report_data.h"

class QLabel;
class QScrollArea;

namespace orvo {

// The axis maximum for the largest value: 1, 2, 5 or 10 times the value's power of ten (100 for nothing
// above 0). 1234.5 gives 2000, 1000 stays 1000, 0.4 gives 1.
double salesChartNiceCeil(double largest);
// A grid line's value as text: "999", "1.5K", "10K", "1.5M".
QString salesChartAxisText(double value);
// Every how many bars a label is drawn: the count over 14 (8 on a phone), rounded up, within 1 to 999.
int salesChartLabelStep(int count, bool phone);
// The width the points want: 40 pixels each (44 on a phone).
int salesChartWantedWidth(int count, bool phone);

// Where everything of the chart goes in a box of the given size.
struct SalesBarGeometry {
  struct GridLine {
    qreal y = 0;
    QString text;
    QRectF textBox;  // right-aligned into the gutter, top 6 pixels above the line
  };
  struct Label {
    int index = 0;
    QString text;
    qreal centreX = 0;
    qreal top = 0;
    qreal maxWidth = 0;
  };
  double axisMax = 100;
  qreal gutter = 48;
  qreal baseline = 0;
  int labelStep = 1;
  int fontSize = 10;
  QList<GridLine> grid;
  QList<std::optional<QRectF>> bars;  // none for a point of 0 or less
  QList<Label> labels;
};
SalesBarGeometry salesBarGeometry(const QList<DashboardChartPoint>& points, QSizeF box, bool phone);

class SalesBarCanvas;

class SalesBarChart : public QWidget {
  Q_OBJECT

public:
  struct Colours {
    QColor bar = QColor::fromRgba(0xFFD9A8C8);
    QColor grid = QColor::fromRgba(0xFFDCDCDC);
    QColor label = QColor::fromRgba(0xFF777777);  // the no-data text takes the look's muted colour
  };

  explicit SalesBarChart(QWidget* parent = nullptr);

  void setPoints(const QList<DashboardChartPoint>& points);
  // The modern look's colours; the classic look keeps the defaults.
  void setColours(const Colours& colours);
  // Set on a phone-sized window; read from the window when not forced (tests force it).
  void setPhoneOverride(std::optional<bool> phone);

  const QList<DashboardChartPoint>& points() const { return points_; }
  bool isPhone() const;
  // True when the chart is wider than its place and scrolls sideways.
  bool scrolls() const;
  QScrollArea* scrollArea() const { return scroll_; }
  QWidget* canvas() const;
  SalesBarGeometry geometryNow() const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void relayout();

  QList<DashboardChartPoint> points_;
  Colours colours_;
  std::optional<bool> phoneOverride_;
  QScrollArea* scroll_;
  SalesBarCanvas* canvas_;
  QLabel* noData_;
};

// Paints the bars into its own size (the chart sizes it).
class SalesBarCanvas : public QWidget {
  Q_OBJECT

public:
  explicit SalesBarCanvas(QWidget* parent = nullptr);
  void setContent(const QList<DashboardChartPoint>& points, const SalesBarChart::Colours& colours, bool phone);
  SalesBarGeometry geometryNow() const { return salesBarGeometry(points_, QSizeF(size()), phone_); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QList<DashboardChartPoint> points_;
  SalesBarChart::Colours colours_;
  bool phone_ = false;
};

}  // namespace orvo
