/*
 * Pins how lengths and fonts depend on two things: a factor chosen from the window's width and a
 * zoom set on a container widget. The tests build real widgets, resize the window or change the
 * zoom, and read the results back without showing anything. Lengths are asked for from a label
 * inside the zoom, so its place in the widget tree decides what applies to it.
 */
#include "core/layout/app_adaptive.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"

namespace orvo {
namespace {

TEST(AppAdaptive, FactorAndPhoneSizeSwitchExactlyAtTheirWidths) {
  struct Case {
    int width;
    double factor;
    bool mobile;
  };
  // Each width where the factor changes is paired with the pixel before it. The factor changes
  // four times, the phone flag once, between 767 and 768.
  const Case cases[] = {
      {419, 0.82, true}, {420, 0.88, true}, {599, 0.88, true},  {600, 0.92, true},   {767, 0.92, true},
      {768, 0.96, false}, {1099, 0.96, false}, {1100, 1.0, false}, {1920, 1.0, false},
  };
  for (const Case& c : cases) {
    QWidget window;
    window.resize(c.width, 600);
    EXPECT_DOUBLE_EQ(AppAdaptive::factor(&window), c.factor) << c.width;
    EXPECT_EQ(AppAdaptive::isMobile(&window), c.mobile) << c.width;
    EXPECT_EQ(AppAdaptive::isCompact(&window, true), true) << c.width;
  }
}

TEST(AppAdaptive, LengthsFollowTheWidthAndTheZoomWithTheirMinimums) {
  QWidget window;
  window.resize(400, 800);
  auto* layout = new QVBoxLayout(&window);
  auto* zoom = new AppUiZoom(&window);
  layout->addWidget(zoom);
  auto* inner = new QLabel(zoom);
  zoom->layout()->addWidget(inner);
  zoom->setFactor(0.7);

  const QMarginsF padding = AppAdaptive::contentPadding(inner);
  EXPECT_NEAR(padding.left(), 24 * 0.82 * 0.7, 1e-9);
  EXPECT_NEAR(padding.right(), 24 * 0.82 * 0.7, 1e-9);
  EXPECT_NEAR(padding.bottom(), 24 * 0.82 * 0.7, 1e-9);
  EXPECT_DOUBLE_EQ(padding.top(), 6);  // 8 × 0.82 × 0.7 falls below the minimum
  // The base of 36 used in the wide case below would give about 20.7 here; the field is held at 40
  // instead.
  EXPECT_DOUBLE_EQ(AppAdaptive::fieldHeight(inner), 40);
  EXPECT_NEAR(AppAdaptive::scale(inner, 100), 82, 1e-9);  // scale ignores the zoom

  window.resize(1280, 800);
  zoom->setFactor(1.2);
  EXPECT_NEAR(AppAdaptive::fieldHeight(inner), 36 * 1.2, 1e-9);
  // Neither 10 × 1.2 = 12 nor 20 × 1.2 = 24 comes back: at this width the second argument is
  // returned unchanged.
  EXPECT_NEAR(AppAdaptive::space(inner, 10, 20), 20, 1e-9);
}

TEST(AppUiZoom, FontsFollowTheZoomAndTheOutsideCountsAsOne) {
  QWidget window;
  auto* zoom = new AppUiZoom(&window);
  auto* title = new QLabel(zoom);
  AppUiZoom::setFontPx(title, 20, QFont::Bold);
  EXPECT_EQ(title->font().pixelSize(), 20);
  // No second setFontPx call follows, so the requested 20 has to be remembered for the title to
  // become 20 × 1.25 = 25.
  zoom->setFactor(1.25);
  EXPECT_EQ(title->font().pixelSize(), 25);
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(zoom->font().pixelSize(), 16);  // the base text, 13 × 1.25 rounded
  EXPECT_DOUBLE_EQ(AppUiZoom::of(title), 1.25);
  QLabel outside;
  EXPECT_DOUBLE_EQ(AppUiZoom::of(&outside), 1.0);

  // A label given its size before it was placed under the zoom takes the zoom when polished.
  auto* late = new QLabel;
  AppUiZoom::setFontPx(late, 12);
  late->setParent(zoom);
  // Qt polishes a widget when it is first shown; forcing it here gives 12 × 1.25 = 15 without a
  // visible window.
  late->ensurePolished();
  EXPECT_EQ(late->font().pixelSize(), 15);
}

}  // namespace
}  // namespace orvo
