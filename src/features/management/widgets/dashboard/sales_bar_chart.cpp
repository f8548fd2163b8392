/*
 * Works out and paints a bar chart of the given points. SalesBarChart keeps the points and
 * colours, and a change of them, of its size or of its visibility runs relayout, which hands them
 * to SalesBarCanvas and sizes that canvas to the width there is or to the wider one the points
 * want. The canvas stores no positions: paintEvent asks geometryNow, which runs salesBarGeometry
 * on the canvas's present size, so painting and reading the geometry give the same places.
 */
#include "features/management/widgets/dashboard/sales_bar_chart.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/layout/app_adaptive.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

// Divides the value by its power of ten and rounds the quotient up to 1, 2, 5 or 10: 1234.5 has
// four whole digits, so the magnitude is 1000, n is 1.2345 and the step is 2. The negated
// comparison also sends NaN to 100.
double salesChartNiceCeil(double largest) {
  if (!(largest > 0)) return 100;
  // The digits of the integer part.
  const double whole = std::floor(largest);
  int digits = 1;
  // The bound of 400 ends the loop for an infinite value, which no division makes smaller.
  for (double rest = whole; rest >= 10 && digits < 400; rest /= 10) ++digits;
  const int exponent = std::clamp(digits - 1, 0, 12);
  double magnitude = 1;
  for (int i = 0; i < exponent; ++i) magnitude *= 10;
  const double n = largest / magnitude;
  double step = 10;
  if (n <= 1) step = 1;
  else if (n <= 2) step = 2;
  else if (n <= 5) step = 5;
  return step * magnitude;
}

QString salesChartAxisText(double value) {
  if (value >= 1'000'000) return QString::number(value / 1'000'000, 'f', 1) + QLatin1Char('M');
  if (value >= 10'000) return QString::number(value / 1'000, 'f', 0) + QLatin1Char('K');
  if (value >= 1'000) return QString::number(value / 1'000, 'f', 1) + QLatin1Char('K');
  return QString::number(value, 'f', 0);
}

int salesChartLabelStep(int count, bool phone) {
  // Adding per - 1 makes the integer division round up: 30 points on a desktop give (30 + 13) / 14
  // = 3. No points would give 0, which the lower limit lifts to 1, so that the step can serve as a
  // divisor.
  const int per = phone ? 8 : 14;
  return std::clamp((count + per - 1) / per, 1, 999);
}

int salesChartWantedWidth(int count, bool phone) { return count * (phone ? 44 : 40); }

SalesBarGeometry salesBarGeometry(const QList<DashboardChartPoint>& points, QSizeF box, bool phone) {
  SalesBarGeometry g;
  double largest = 0;
  for (const DashboardChartPoint& point : points) largest = std::max(largest, point.value);
  g.axisMax = salesChartNiceCeil(largest);
  g.gutter = phone ? 40 : 48;
  g.fontSize = phone ? 9 : 10;
  const qreal top = phone ? 18 : 22;
  const qreal bottom = phone ? 26 : 30;
  // A desktop box 200 high leaves a plot of 200 - 30 - 22 = 148 with its baseline at 170; on an
  // axis of 2000 a value of 500 is then 37 high.
  const qreal plot = box.height() - bottom - top;
  g.baseline = top + plot;
  for (double fraction : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    SalesBarGeometry::GridLine line;
    line.y = g.baseline - fraction * plot;
    line.text = salesChartAxisText(fraction * g.axisMax);
    line.textBox = QRectF(2, line.y - 6, g.gutter - 6, g.fontSize + 4);
    g.grid.append(line);
  }
  const int count = static_cast<int>(points.size());
  // Without points the grid lines are still there, on an axis of 100, and the division by the
  // count is never reached.
  if (count == 0) return g;
  const qreal slot = (box.width() - g.gutter - 8) / count;
  const qreal bar = (phone ? 0.5 : 0.55) * slot;
  g.labelStep = salesChartLabelStep(count, phone);
  for (int i = 0; i < count; ++i) {
    // The bar stands in the middle of its slot: seven points in a desktop box 448 wide have slots
    // of 56 and bars of 30.8, so the first bar starts at 48 + 12.6 = 60.6.
    const qreal left = g.gutter + i * slot + (slot - bar) / 2;
    const double value = points.at(i).value;
    if (value > 0) {
      const qreal height = value / g.axisMax * plot;
      g.bars.append(QRectF(left, g.baseline - height, bar, height));
    } else {
      // The empty entry keeps the bars in step with the points, index for index.
      g.bars.append(std::nullopt);
    }
    if (i % g.labelStep == 0) {
      // A label may spread over all the slots up to the next label, since those between carry no
      // text.
      g.labels.append({i, points.at(i).label, left + bar / 2, g.baseline + 5, g.labelStep * slot});
    }
  }
  return g;
}

// ---- SalesBarCanvas ----

SalesBarCanvas::SalesBarCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("salesChartCanvas"));
  setLayoutDirection(Qt::LeftToRight);
}

void SalesBarCanvas::setContent(const QList<DashboardChartPoint>& points, const SalesBarChart::Colours& colours,
                                bool phone) {
  points_ = points;
  colours_ = colours;
  phone_ = phone;
  update();
}

namespace {

// One line, left to right, cut with "…" to the width; top at `top`.
void drawChartText(QPainter& painter, const QString& text, qreal x, qreal top, qreal maxWidth, bool alignRight,
                   bool centre) {
  const QFontMetricsF metrics(painter.font());
  const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, maxWidth));
  const qreal width = metrics.horizontalAdvance(shown);
  qreal left = x;
  if (centre) left = x - width / 2;
  else if (alignRight) left = x + maxWidth - width;
  // drawText takes the baseline as its y, hence the ascent added to the top.
  painter.drawText(QPointF(left, top + metrics.ascent()), shown);
}

}  // namespace

void SalesBarCanvas::paintEvent(QPaintEvent*) {
  //   axis │ grid line ───────────────────────
  //   2.0K │          ▄▄
  //   1.0K │ ▄▄   ▄▄  ██
  //      0 │ ██   ██  ██   (baseline)
  //          Mon  Tue Wed  (every k-th label)
  const SalesBarGeometry g = geometryNow();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setLayoutDirection(Qt::LeftToRight);
  QFont font = painter.font();
  font.setPixelSize(g.fontSize);
  painter.setFont(font);
  for (const SalesBarGeometry::GridLine& line : g.grid) {
    painter.setPen(QPen(colours_.grid, 1));
    painter.drawLine(QPointF(g.gutter, line.y), QPointF(width(), line.y));
    painter.setPen(colours_.label);
    drawChartText(painter, line.text, 2, line.y - 6, g.gutter - 6, true, false);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours_.bar);
  for (const std::optional<QRectF>& bar : g.bars) {
    if (bar) painter.drawRoundedRect(*bar, 2, 2);
  }
  painter.setPen(colours_.label);
  for (const SalesBarGeometry::Label& label : g.labels) {
    drawChartText(painter, label.text, label.centreX, label.top, label.maxWidth, false, true);
  }
}

// ---- SalesBarChart ----

SalesBarChart::SalesBarChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("salesBarChart"));
  setLayoutDirection(Qt::LeftToRight);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("salesChartScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  canvas_ = new SalesBarCanvas;
  scroll_->setWidget(canvas_);
  canvas_->setAutoFillBackground(false);  // setWidget turns it on: the card shows through
  noData_ = new QLabel(this);
  noData_->setObjectName(QStringLiteral("salesChartNoData"));
  noData_->setAlignment(Qt::AlignCenter);
  noData_->setTextFormat(Qt::PlainText);
  noData_->setProperty("role", QStringLiteral("muted"));
  QFont font = noData_->font();
  font.setPixelSize(13);
  noData_->setFont(font);
  relayout();
}

void SalesBarChart::setPoints(const QList<DashboardChartPoint>& points) {
  points_ = points;
  relayout();
}

void SalesBarChart::setColours(const Colours& colours) {
  colours_ = colours;
  relayout();
}

void SalesBarChart::setPhoneOverride(std::optional<bool> phone) {
  phoneOverride_ = phone;
  relayout();
}

bool SalesBarChart::isPhone() const { return phoneOverride_.value_or(AppAdaptive::isMobile(this)); }

bool SalesBarChart::scrolls() const {
  // This has to stay the same test as in relayout, which picks the scrollbar by it. 30 points on a
  // desktop want 1200 pixels, and a width of exactly 1200 does not scroll.
  return !points_.isEmpty() && salesChartWantedWidth(static_cast<int>(points_.size()), isPhone()) > width();
}

QWidget* SalesBarChart::canvas() const { return canvas_; }

SalesBarGeometry SalesBarChart::geometryNow() const { return canvas_->geometryNow(); }

void SalesBarChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void SalesBarChart::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  relayout();  // the window, and with it the phone flag, is known now
}

// Without points this stops at the label, and the hidden canvas keeps what it was last given.
void SalesBarChart::relayout() {
  const bool empty = points_.isEmpty();
  noData_->setVisible(empty);
  scroll_->setVisible(!empty);
  noData_->setGeometry(rect());
  if (empty) {
    noData_->setText(orvo::tr(QStringLiteral("management.dashboard.no_data")));
    return;
  }
  const bool phone = isPhone();
  canvas_->setContent(points_, colours_, phone);
  scroll_->setGeometry(rect());
  const int wanted = salesChartWantedWidth(static_cast<int>(points_.size()), phone);
  if (wanted > width()) {
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The vertical scrollbar is off, so the canvas gives up the height of the horizontal one;
    // otherwise its lowest part, where the labels are, would be cut off.
    const int bar = scroll_->horizontalScrollBar()->sizeHint().height();
    canvas_->setFixedSize(wanted, std::max(0, height() - bar));
  } else {
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_->setFixedSize(std::max(0, width()), std::max(0, height()));
  }
}

}  // namespace orvo
