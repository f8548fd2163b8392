/*
 * Pins the sizes computed from a window's width, its height and a product card percentage, and the
 * scope widget that hands them to the widgets inside it. The metrics are values worked out on
 * construction; the scope holds one set, signals when it is given a different one, and is looked
 * up from a widget below it.
 */
#include "core/layout/pos_responsive_metrics.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <limits>
#include <stdexcept>

#include "core/layout/pos_layout_scope.h"

namespace orvo {
namespace {

TEST(PosResponsiveMetrics, TiersSwitchAtTheirWidths) {
  struct Case {
    double width;
    PosLayoutTier tier;
  };
  // The fractions show that a width is not rounded before it is compared: 1024 and 600 themselves
  // belong to the wider tier.
  const Case cases[] = {{1024, PosLayoutTier::desktop}, {1023.9, PosLayoutTier::tablet}, {600, PosLayoutTier::tablet},
                        {599.9, PosLayoutTier::mobile}};
  for (const Case& c : cases) EXPECT_EQ(PosResponsiveMetrics(c.width, 800, 100).tier, c.tier) << c.width;
}

TEST(PosResponsiveMetrics, SizesOfTypicalWindows) {
  const PosResponsiveMetrics full(1280, 800, 100);
  EXPECT_EQ(full.tier, PosLayoutTier::desktop);
  EXPECT_EQ(full.toolbarButtonCount, 11);
  EXPECT_DOUBLE_EQ(full.toolbarCellWidth, 78);
  // Eleven cells of 78 take 858 of the 1280 pixels, so there is space left to fill.
  EXPECT_TRUE(full.showToolbarFiller);
  EXPECT_FALSE(full.toolbarNeedsScroll);
  EXPECT_DOUBLE_EQ(full.toolbarHeight, 66);
  EXPECT_DOUBLE_EQ(full.productTileWidth, 108);
  EXPECT_DOUBLE_EQ(full.productTileHeight, 56);
  EXPECT_DOUBLE_EQ(full.minCartWidth, 220);
  EXPECT_DOUBLE_EQ(full.defaultCartWidth, 300);
  EXPECT_DOUBLE_EQ(full.maxCartWidthFraction, 0.55);
  EXPECT_DOUBLE_EQ(full.mobileCartHeight, 288);

  const PosResponsiveMetrics tablet(700, 800, 100);
  EXPECT_EQ(tablet.tier, PosLayoutTier::tablet);
  // Eleven cells of 78 do not fit into 700, so each shrinks to about 63.6 and nothing is left for
  // the filler. The toolbar's height shrinks in the same proportion.
  EXPECT_NEAR(tablet.toolbarCellWidth, 700.0 / 11, 1e-9);
  EXPECT_NEAR(tablet.toolbarHeight, 66 * (700.0 / 11) / 78, 1e-9);  // about 53.8
  EXPECT_FALSE(tablet.showToolbarFiller);
  EXPECT_DOUBLE_EQ(tablet.maxCartWidthFraction, 0.48);
  EXPECT_DOUBLE_EQ(tablet.minCartWidth, 170);  // 220 × 0.68 falls below the floor

  const PosResponsiveMetrics phone(400, 700, 100);
  EXPECT_TRUE(phone.compactToolbar);
  EXPECT_EQ(phone.toolbarButtonCount, 1);
  EXPECT_DOUBLE_EQ(phone.toolbarCellWidth, 78);
  EXPECT_TRUE(phone.showToolbarFiller);

  const PosResponsiveMetrics bigTiles(1280, 800, 200);
  // Doubling the percentage does not double the tile: 108 × 56 becomes 168 × 96, not 216 × 112.
  EXPECT_DOUBLE_EQ(bigTiles.productTileWidth, 168);
  EXPECT_DOUBLE_EQ(bigTiles.productTileHeight, 96);
}

TEST(PosLayoutScope, PublishesOnlyChangesThatMatter) {
  PosLayoutScope scope(PosResponsiveMetrics(1280, 800, 100));
  int changes = 0;
  QObject::connect(&scope, &PosLayoutScope::metricsChanged, [&changes] { ++changes; });
  // A separate object with equal values: sets are compared by value, so this is no change.
  scope.setMetrics(PosResponsiveMetrics(1280, 800, 100));
  EXPECT_EQ(changes, 0);
  scope.setMetrics(PosResponsiveMetrics(1280, 800, 110));
  EXPECT_EQ(changes, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal even to itself, so the second, identical set also counts as different and the
  // count goes from 1 to 3.
  scope.setMetrics(PosResponsiveMetrics(nan, 800, 110));
  scope.setMetrics(PosResponsiveMetrics(nan, 800, 110));
  EXPECT_EQ(changes, 3);

  auto* inside = new QLabel(&scope);
  EXPECT_EQ(PosLayoutScope::of(inside).productCardSizePercent, 110);
  QLabel outside;
  // There are no default metrics to fall back on: a lookup from outside a scope throws.
  EXPECT_THROW(PosLayoutScope::of(&outside), std::logic_error);
}

}  // namespace
}  // namespace orvo
