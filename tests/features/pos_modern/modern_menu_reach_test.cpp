// The modern side menu on small screens: every entry the user may use (the back office, the sales history
// and the cashier view among them) can be scrolled to and shows whole, so a click reaches it, in both
// languages on a 1024 × 600 counter screen and a 420 × 860 phone-sized window.
#include <gtest/gtest.h>

#include "features/auth/providers/user_access_provider.h"
#include "features/pos/modern/pos_modern_side_menu.h"
#include "features/pos/modern/pos_modern_top_bar.h"
#include "modern_screen_harness.h"
#include "support/side_menu_pages.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

struct ReachCase {
  const char* language;
  QSize size;
};

void PrintTo(const ReachCase& c, std::ostream* out) {
  *out << c.language << " " << c.size.width() << "x" << c.size.height();
}

class ModernMenuReach : public test::ModernScreenHarness, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ModernMenuReach, EveryEntryScrollsIntoViewWholeAndTakesAClick) {
  test::allowSideMenuPages(backend().data());
  const QString language = QString::fromLatin1(GetParam().language);
  PosModernScreen* pos = openModernScreen(language, GetParam().size);
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() ==
                             std::ssize(test::kSideMenuPageKeys),
                     10000);
  ASSERT_TRUE(test::clickWhenReady(pos->topBar()->menuButton()));
  ORVO_WAIT_TRUE(test::firstShown<PosModernSideMenu>(window_.get()) != nullptr);
  PosModernSideMenu* menu = test::firstShown<PosModernSideMenu>(window_.get());
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  for (const char* name : {"posModernMenuChangeBranch", "posModernMenuTables", "posModernMenuManagement",
                           "posModernMenuSalesHistory", "posModernMenuCashierView", "posModernMenuUserInfo",
                           "posModernMenuSignOut"}) {
    SCOPED_TRACE(name);
    PosTileButton* entry = menu->entry(QLatin1String(name));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isVisibleTo(menu));
    test::scrollIntoView(entry);
    test::settleEvents();
    // Whole: the entry is as tall as it asks to be and no card or list around it cuts it.
    EXPECT_GE(entry->height(), entry->sizeHint().height());
    EXPECT_EQ(entry->visibleRegion().boundingRect(), entry->rect())
        << "shows " << entry->visibleRegion().boundingRect().height() << " of " << entry->height() << " px";
    EXPECT_TRUE(test::canTakeClick(entry));
  }
  saveScreenshot(QStringLiteral("modern/side-menu-%1-%2x%3")
                     .arg(language)
                     .arg(GetParam().size.width())
                     .arg(GetParam().size.height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModernMenuReach,
                         ::testing::Values(ReachCase{"en", {1024, 600}}, ReachCase{"ar", {1024, 600}},
                                           ReachCase{"en", {420, 860}}, ReachCase{"ar", {420, 860}}),
                         [](const auto& info) {
                           return std::string(info.param.language) + "_" + std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace orvo
