// The dashboard's painted charts: the axis maximum and its texts, the bars and their labels, sideways
// scrolling when the points need more room, and the two donuts.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include <memory>

#include "features/management/widgets/dashboard/dashboard_donut.h"
#include "features/management/widgets/dashboard/sales_bar_chart.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

QList<DashboardChartPoint> pointsOf(const QList<double>& values) {
  QList<DashboardChartPoint> points;
  for (qsizetype i = 0; i < values.size(); ++i) points.append({QStringLiteral("P%1").arg(i + 1), values.at(i)});
  return points;
}

QList<DashboardChartPoint> countingPoints(int count) {
  QList<double> values;
  for (int i = 0; i < count; ++i) values << (i + 1) * 10.0;
  return pointsOf(values);
}

QStringList gridTexts(const SalesBarGeometry& geometry) {
  QStringList texts;
  for (const SalesBarGeometry::GridLine& line : geometry.grid) texts << line.text;
  return texts;
}

TEST(SalesBarChartTest, AxisMaximumRoundsUpToOneTwoFiveOrTen) {
  struct Case {
    double largest;
    double axisMax;
  };
  const Case cases[] = {{0, 100}, {-5, 100}, {0.4, 1}, {1, 1}, {1.5, 2}, {250, 500}, {1000, 1000},
                        {1001, 2000}, {1234.5, 2000}, {6000, 10000}, {99999, 100000}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(salesChartNiceCeil(c.largest), c.axisMax) << c.largest;
}

TEST(SalesBarChartTest, AxisTextsShortenThousandsAndMillions) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1.0K"}, {1500, "1.5K"}, {9999, "10.0K"},
                        {10000, "10K"}, {1500000, "1.5M"}};
  for (const Case& c : cases) EXPECT_EQ(salesChartAxisText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(SalesBarChartTest, GridLinesAndBarsFollowTheAxisMaximum) {
  // Largest 1234.5: axis 2000, five lines from the baseline up.
  const SalesBarGeometry g = salesBarGeometry(pointsOf({1234.5, 0, -3, 500}), QSizeF(400, 252), false);
  EXPECT_DOUBLE_EQ(g.axisMax, 2000);
  EXPECT_EQ(gridTexts(g), (QStringList{"0", "500", "1.0K", "1.5K", "2.0K"}));
  // Top margin 22, bottom band 30: the plot is 200 high and the baseline at 222.
  EXPECT_DOUBLE_EQ(g.baseline, 222);
  EXPECT_DOUBLE_EQ(g.grid.first().y, 222);
  EXPECT_DOUBLE_EQ(g.grid.last().y, 22);
  // Axis texts sit right-aligned in the gutter, 6 above their line.
  EXPECT_DOUBLE_EQ(g.grid.last().textBox.top(), 16);
  EXPECT_DOUBLE_EQ(g.grid.last().textBox.right(), 44);
  ASSERT_EQ(g.bars.size(), 4);
  // Slots of (400 - 48 - 8) / 4 = 86, bars 55 % of that, centred in their slot.
  ASSERT_TRUE(g.bars[0]);
  EXPECT_DOUBLE_EQ(g.bars[0]->width(), 0.55 * 86);
  EXPECT_DOUBLE_EQ(g.bars[0]->left(), 48 + (86 - 0.55 * 86) / 2);
  EXPECT_DOUBLE_EQ(g.bars[0]->height(), 1234.5 / 2000 * 200);
  EXPECT_DOUBLE_EQ(g.bars[0]->bottom(), 222);
  // A zero and a negative value leave their slots empty.
  EXPECT_FALSE(g.bars[1]);
  EXPECT_FALSE(g.bars[2]);
  EXPECT_DOUBLE_EQ(g.bars[3]->height(), 50);

  // All zero: axis 100, no bars.
  const SalesBarGeometry zero = salesBarGeometry(pointsOf({0, 0, 0}), QSizeF(300, 200), false);
  EXPECT_EQ(gridTexts(zero), (QStringList{"0", "25", "50", "75", "100"}));
  for (const auto& bar : zero.bars) EXPECT_FALSE(bar);
}

TEST(SalesBarChartTest, CrowdedPointsLabelEveryKthBar) {
  struct Case {
    int count;
    bool phone;
    int step;
    QList<int> labelled;
  };
  const Case cases[] = {
      {20, false, 2, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
      {20, true, 3, {0, 3, 6, 9, 12, 15, 18}},
      {7, false, 1, {0, 1, 2, 3, 4, 5, 6}},
      {14, false, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << (c.phone ? " on a phone" : " on a desktop"));
    const SalesBarGeometry g = salesBarGeometry(countingPoints(c.count), QSizeF(1000, 300), c.phone);
    EXPECT_EQ(g.labelStep, c.step);
    QList<int> labelled;
    for (const SalesBarGeometry::Label& label : g.labels) labelled << label.index;
    EXPECT_EQ(labelled, c.labelled);
    // Each label is centred under its bar and may take k slots.
    const qreal slot = (1000 - (c.phone ? 40 : 48) - 8) / static_cast<qreal>(c.count);
    for (const SalesBarGeometry::Label& label : g.labels) {
      EXPECT_DOUBLE_EQ(label.centreX, g.bars[label.index]->center().x());
      EXPECT_DOUBLE_EQ(label.maxWidth, c.step * slot);
      EXPECT_DOUBLE_EQ(label.top, g.baseline + 5);
    }
  }
  // The phone's layout is tighter: gutter 40, top 18, bottom 26, bars half their slot.
  const SalesBarGeometry phone = salesBarGeometry(countingPoints(4), QSizeF(240, 244), true);
  EXPECT_DOUBLE_EQ(phone.baseline, 218);
  EXPECT_DOUBLE_EQ(phone.bars[0]->width(), 0.5 * (240 - 40 - 8) / 4);
  EXPECT_EQ(phone.fontSize, 9);
}

TEST(SalesBarChartTest, ThirtyPointsScrollSidewaysInANarrowCardAndWidenInABroadOne) {
  auto chart = std::make_unique<SalesBarChart>();
  chart->setPhoneOverride(false);
  chart->setPoints(countingPoints(30));
  chart->resize(800, 300);
  chart->show();
  ORVO_WAIT_TRUE(chart->isVisible());
  EXPECT_EQ(salesChartWantedWidth(30, false), 1200);
  EXPECT_TRUE(chart->scrolls());
  EXPECT_EQ(chart->canvas()->width(), 1200);
  EXPECT_EQ(chart->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(chart->scrollArea()->horizontalScrollBar()->isVisible());
  EXPECT_GT(chart->scrollArea()->horizontalScrollBar()->maximum(), 0);

  chart->resize(1500, 300);
  EXPECT_FALSE(chart->scrolls());
  EXPECT_EQ(chart->canvas()->width(), 1500);
  EXPECT_EQ(chart->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  const SalesBarGeometry wide = chart->geometryNow();
  EXPECT_DOUBLE_EQ(wide.bars[1]->left() - wide.bars[0]->left(), (1500 - 48 - 8) / 30.0);

  // No points: only the no-data text.
  chart->setPoints({});
  auto* noData = chart->findChild<QWidget*>(QStringLiteral("salesChartNoData"));
  ASSERT_TRUE(noData);
  EXPECT_TRUE(noData->isVisible());
  EXPECT_FALSE(chart->scrollArea()->isVisible());
}

TEST(DashboardDonutTest, RingsOfBothLooks) {
  const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
  // Classic: ring 0.42 R touching the box; an empty share is skipped.
  const QList<DonutArc> classic = donutArcs({1, 0, 3}, colours, QSizeF(104, 104), false);
  ASSERT_EQ(classic.size(), 2);
  EXPECT_DOUBLE_EQ(classic[0].startDegrees, -90);
  EXPECT_DOUBLE_EQ(classic[0].spanDegrees, 90);
  EXPECT_DOUBLE_EQ(classic[1].startDegrees, 0);
  EXPECT_DOUBLE_EQ(classic[1].spanDegrees, 270);
  EXPECT_EQ(classic[1].colour, QColor(Qt::blue));
  EXPECT_DOUBLE_EQ(classic[0].width, 0.42 * 52);
  EXPECT_DOUBLE_EQ(classic[0].radius, 52 - 0.42 * 52 / 2);
  // Modern: ring 0.38 R centred at 0.74 R, every value drawn in turn.
  const QList<DonutArc> modern = donutArcs({1, 0, 3}, colours, QSizeF(112, 140), true);
  ASSERT_EQ(modern.size(), 3);
  EXPECT_DOUBLE_EQ(modern[1].spanDegrees, 0);
  EXPECT_DOUBLE_EQ(modern[0].width, 0.38 * 56);
  EXPECT_DOUBLE_EQ(modern[0].radius, 0.74 * 56);
  EXPECT_EQ(modern[0].centre, QPointF(56, 70));

  // A zero total: a full light-grey ring in the classic look, nothing in the modern one.
  const QList<DonutArc> classicZero = donutArcs({0, 0}, colours, QSizeF(104, 104), false);
  ASSERT_EQ(classicZero.size(), 1);
  EXPECT_EQ(classicZero[0].colour, QColor::fromRgba(0xFFDCDCDC));
  EXPECT_DOUBLE_EQ(classicZero[0].spanDegrees, 360);
  EXPECT_TRUE(donutArcs({0, 0}, colours, QSizeF(112, 112), true).isEmpty());
}

}  // namespace
}  // namespace orvo::test
