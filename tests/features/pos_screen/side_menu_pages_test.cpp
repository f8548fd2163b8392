// The classic side menu's pages: the back office, the sales history, the cashier view and the profile each
// open over the selling screen from the menu, in English and in Arabic.
#include <gtest/gtest.h>

#include "backend/data/data_store.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "selling_screen_harness.h"
#include "support/side_menu_pages.h"
#include "support/tap_in_running_loop.h"
#include "support/app_selling_overrides.h"

namespace orvo {
namespace {

class ClassicMenuPages : public test::SellingScreenHarness, public ::testing::WithParamInterface<const char*> {
protected:
  // The program's routes to its pages.
  std::vector<ProviderOverride> extraOverrides() override {
    return test::appSellingOverrides([this]() -> ProviderContainer& { return container(); }, false);
  }
};

TEST_P(ClassicMenuPages, EachPageOfTheMenuOpensOverTheScreen) {
  test::allowSideMenuPages(backend().data());
  const QString language = QString::fromLatin1(GetParam());
  PosClassicScreen* pos = openSellingScreen(language);
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() == std::ssize(test::kSideMenuPageKeys),
                     10000);
  PosPageStack* stack = PosPageStack::of(pos);
  ASSERT_NE(stack, nullptr);

  for (const test::SideMenuPage& item : test::kSideMenuPages) {
    SCOPED_TRACE(item.entry);
    pos->openSideMenu();
    ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
    PosSideMenu* menu = pos->sideMenu();
    PosTileButton* entry = menu->entry(QString::fromLatin1(item.entry));
    ASSERT_NE(entry, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(entry));
    if (&item == &test::kSideMenuPages[0]) saveScreenshot(QStringLiteral("classic-side-menu-") + language);
    ASSERT_TRUE(test::tapInRunningLoopUntil(entry, stack, &PosPageStack::pushed));
    ORVO_WAIT_TRUE(pos->sideMenu() == nullptr);
    ORVO_WAIT_TRUE_FOR(stack->top() && stack->top()->objectName() == QString::fromLatin1(item.page) &&
                           stack->top()->isVisible(),
                       10000);
    stack->pop();
    ORVO_WAIT_EQ(stack->depth(), 0);
  }
}

// The compact entry (the current branch) has a smaller label in medium weight; a plain entry a normal one.
TEST_P(ClassicMenuPages, TheCompactEntryReadsInMediumWeight) {
  PosClassicScreen* pos = openSellingScreen(QString::fromLatin1(GetParam()));
  ASSERT_NE(pos, nullptr);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
  const struct {
    const char* entry;
    int px;
    QFont::Weight weight;
  } cases[] = {{"posMenuCurrentBranch", 13, QFont::Medium}, {"posMenuChangeBranch", 14, QFont::Normal}};
  for (const auto& c : cases) {
    PosTileButton* entry = pos->sideMenu()->entry(QString::fromLatin1(c.entry));
    ASSERT_NE(entry, nullptr) << c.entry;
    EXPECT_EQ(entry->labelFont().pixelSize(), c.px) << c.entry;
    EXPECT_EQ(entry->labelFont().weight(), c.weight) << c.entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ClassicMenuPages, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace orvo
