// Pictures of the classic selling screen in both languages at the counter's two common sizes, saved
// under <build>/screenshots for a person to look at. Nothing here compares pixels.
#include <gtest/gtest.h>

#include "features/pos/providers/cart_provider.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

struct Shot {
  const char* language;
  int width;
  int height;
};

class ClassicScreenshots : public test::SellingScreenHarness, public ::testing::WithParamInterface<Shot> {};

TEST_P(ClassicScreenshots, CartMenuAndSizes) {
  const Shot shot = GetParam();
  const QString language = QString::fromLatin1(shot.language);
  PosClassicScreen* pos = openSellingScreen(language, {shot.width, shot.height});
  ASSERT_NE(pos, nullptr);
  const QString suffix = QStringLiteral("%1-%2x%3").arg(language).arg(shot.width).arg(shot.height);
  // The pictures in view have arrived.
  EXPECT_TRUE(QTest::qWaitFor([] { return ProductImageCache::instance().inFlight() == 0; }, 60000)) << "waited in vain";
  saveScreenshot(QStringLiteral("classic-empty-cart-") + suffix);
  for (int cell : plainProductCells(3)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);
  saveScreenshot(QStringLiteral("classic-three-lines-") + suffix);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() != nullptr && pos->sideMenu()->isVisible());
  saveScreenshot(QStringLiteral("classic-side-menu-") + suffix);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClassicScreenshots,
                         ::testing::Values(Shot{"en", 1280, 800}, Shot{"ar", 1280, 800}, Shot{"en", 1024, 600},
                                           Shot{"ar", 1024, 600}));

}  // namespace
}  // namespace orvo
