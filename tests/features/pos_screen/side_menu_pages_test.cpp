// The classic side menu's pages: the back office, the sales history, the cashier view and the profile each
// open over the selling screen from the menu, in English and in Arabic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "backend/data/data_store.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/services/pos_barcode_search_focus_controller.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/widgets/pos_search_bar.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "selling_screen_harness.h"
#include "support/side_menu_pages.h"
#include "support/tap_in_running_loop.h"
#include "support/widget_probe.h"
#include "support/app_selling_overrides.h"

namespace orvo {
namespace {

// Drives the classic selling screen's side menu in the running program, in English and Arabic and,
// for the scrolling check, in two window sizes. Where pages are opened, the permissions go into
// the back end's data first, then the program starts and signs in, and the test waits for the
// loaded access before it touches the menu. A round runs from menu to entry to pushed page and
// back to an empty page stack, so the following round starts from the bare selling screen.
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
  // `loaded` alone does not tell that the granted keys arrived, so the number of keys must match
  // the list of page keys too. The count is compared, not the names.
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() == std::ssize(test::kSideMenuPageKeys),
                     60000);
  PosPageStack* stack = PosPageStack::of(pos);
  ASSERT_NE(stack, nullptr);

  for (const test::SideMenuPage& item : test::kSideMenuPages) {
    SCOPED_TRACE(item.entry);
    pos->openSideMenu();
    ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
    // Menu and entry are looked up afresh in each round: the tap makes sideMenu() null, so
    // pointers from an earlier round must not be reused.
    PosSideMenu* menu = pos->sideMenu();
    PosTileButton* entry = menu->entry(QString::fromLatin1(item.entry));
    ASSERT_NE(entry, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(entry));
    if (&item == &test::kSideMenuPages[0]) saveScreenshot(QStringLiteral("classic-side-menu-") + language);
    ASSERT_TRUE(test::tapInRunningLoopUntil(entry, stack, &PosPageStack::pushed));
    ORVO_WAIT_TRUE(pos->sideMenu() == nullptr);
    // The pushed signal tells that some page came; the object name tells that it is the right one.
    // top() is tested first because it may be null.
    ORVO_WAIT_TRUE_FOR(stack->top() && stack->top()->objectName() == QString::fromLatin1(item.page) &&
                           stack->top()->isVisible(),
                       60000);
    stack->pop();
    ORVO_WAIT_EQ(stack->depth(), 0);
  }
}

// With the scanner on, the search field takes the focus back when a page of the menu closes, so the next
// code scanned (typed where the focus is, then Enter) adds its product.
TEST_P(ClassicMenuPages, AfterAPageClosesTheNextScannedCodeAddsItsProduct) {
  test::allowSideMenuPages(backend().data());
  PosClassicScreen* pos = openSellingScreen(QString::fromLatin1(GetParam()), {1280, 800},
                                            [](AppSettings& s) { s.barcodeScannerEnabled = true; });
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() == std::ssize(test::kSideMenuPageKeys),
                     60000);
  QLineEdit* field = pos->searchBar()->field();
  ORVO_WAIT_TRUE(field->hasFocus());
  ASSERT_NE(pos->productGrid()->productAtCell(0), nullptr);
  // A copy, so the id and barcode stay usable through the loop whatever the grid does with the
  // object behind its pointer.
  const Product product = *pos->productGrid()->productAtCell(0);
  ASSERT_FALSE(product.barcode.isEmpty());
  PosPageStack* stack = PosPageStack::of(pos);
  ASSERT_NE(stack, nullptr);

  // The cart is not emptied between rounds, so the expected quantity is the number of scans so
  // far: 1 after the first page, 2 after the second.
  qsizetype scanned = 0;
  for (const test::SideMenuPage& item : test::kSideMenuPages) {
    SCOPED_TRACE(item.entry);
    pos->openSideMenu();
    ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
    PosTileButton* entry = pos->sideMenu()->entry(QString::fromLatin1(item.entry));
    ASSERT_NE(entry, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(entry));
    ASSERT_TRUE(test::tapInRunningLoopUntil(entry, stack, &PosPageStack::pushed));
    ORVO_WAIT_TRUE_FOR(stack->top() && stack->top()->isVisible(), 60000);
    EXPECT_FALSE(field->hasFocus());
    // The cashier works on the page for a while: every focus request made on the way there has ended.
    ORVO_WAIT_EQ(pos->searchBar()->focusKeeper()->pendingRequests(), 0);
    // Checked a second time because a focus request still pending at the first check could have
    // pulled the focus back under the open page.
    EXPECT_FALSE(field->hasFocus());
    stack->pop();
    ORVO_WAIT_EQ(stack->depth(), 0);

    ORVO_WAIT_TRUE(field->hasFocus());
    // Keys go to whatever widget holds the focus, as a scanner's do, so a code typed into the
    // wrong place shows up as a missing quantity.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, product.barcode);
    QTest::keyClick(focused, Qt::Key_Return);
    ++scanned;
    // Adds up over all lines of the product, so the result is the same whether a repeated scan
    // raises one line to 2 or adds a second line of 1.
    const auto quantityOfProduct = [&] {
      double total = 0;
      for (const CartLine& line : container().read(cartProvider).lines) {
        if (line.product.id == product.id) total += line.quantity;
      }
      return total;
    };
    ORVO_WAIT_EQ(quantityOfProduct(), static_cast<double>(scanned));
  }
}

// The compact entry (the current branch) has a smaller label in medium weight; a plain entry a normal one.
TEST_P(ClassicMenuPages, TheCompactEntryReadsInMediumWeight) {
  PosClassicScreen* pos = openSellingScreen(QString::fromLatin1(GetParam()));
  ASSERT_NE(pos, nullptr);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
  // Sizes are in pixels, as pixelSize() returns them; it gives -1 for a font set in points, which
  // would fail here too.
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

// On a 1024 × 600 counter screen and a 420 × 860 phone-sized window every entry of the menu can be
// scrolled to and shows whole, so a click reaches it.
struct MenuReachCase {
  const char* language;
  QSize size;
};

// A second fixture is needed because WithParamInterface binds a class to one parameter type, here
// a language with a window size.
class ClassicMenuReach : public test::SellingScreenHarness, public ::testing::WithParamInterface<MenuReachCase> {
protected:
  std::vector<ProviderOverride> extraOverrides() override {
    return test::appSellingOverrides([this]() -> ProviderContainer& { return container(); }, false);
  }
};

TEST_P(ClassicMenuReach, EveryEntryScrollsIntoViewWholeAndTakesAClick) {
  test::allowSideMenuPages(backend().data());
  const QString language = QString::fromLatin1(GetParam().language);
  PosClassicScreen* pos = openSellingScreen(language, GetParam().size);
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() ==
                             std::ssize(test::kSideMenuPageKeys),
                     60000);
  pos->openSideMenu();
  ORVO_WAIT_TRUE(pos->sideMenu() && pos->sideMenu()->isVisible());
  PosSideMenu* menu = pos->sideMenu();
  ASSERT_TRUE(test::waitUntilStill(window_.get()));
  int reached = 0;
  for (PosTileButton* entry : menu->findChildren<PosTileButton*>()) {
    if (!entry->isVisibleTo(menu) || entry->label().isEmpty()) continue;
    SCOPED_TRACE(entry->objectName().toStdString());
    test::scrollIntoView(entry);
    test::settleEvents();
    EXPECT_GE(entry->height(), entry->minimumSizeHint().height());
    // visibleRegion() leaves out what parent widgets clip: an entry 48 px high with 30 px inside
    // the scrolled area gives a rectangle 30 high and fails.
    EXPECT_EQ(entry->visibleRegion().boundingRect(), entry->rect())
        << "shows " << entry->visibleRegion().boundingRect().height() << " of " << entry->height() << " px";
    ++reached;
  }
  for (const char* name : {"posMenuManagement", "posMenuSalesHistory", "posMenuCashierView", "posMenuUserInfo"}) {
    EXPECT_TRUE(menu->entry(QLatin1String(name)) && menu->entry(QLatin1String(name))->isVisibleTo(menu)) << name;
  }
  // The loop would pass if it found no entry at all, so a least number is required.
  EXPECT_GE(reached, 7);
  saveScreenshot(QStringLiteral("classic-side-menu-%1-%2").arg(language).arg(GetParam().size.width()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClassicMenuReach,
                         ::testing::Values(MenuReachCase{"en", {1024, 600}}, MenuReachCase{"ar", {1024, 600}},
                                           MenuReachCase{"en", {420, 860}}, MenuReachCase{"ar", {420, 860}}),
                         [](const auto& info) {
                           // The width is part of the name because each language occurs twice; the
                           // result is for example `ar_420`, and GoogleTest wants names unique and
                           // free of spaces or hyphens.
                           return std::string(info.param.language) + "_" + std::to_string(info.param.size.width());
                         });

}  // namespace
}  // namespace orvo
