// The phone screen's menu and what hangs on it: the pages the side menu opens, the menu reached from the
// scan row in scanner mode, a dine-in sale that asks for its table before payment, and the new-customer
// form over the checkout at a phone's width.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/l10n/translation_loader.h"
#include "backend/data/data_store.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/customers/new_customer_screen.h"
#include "features/pos/customers/pos_customer_dialog_footer.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_table_picker_dialog.h"
#include "features/pos/tables_ui/pos_table_tiles.h"
#include "features/pos/widgets/pos_side_menu.h"
#include "platform/ui/tappable_frame.h"
#include "phone_screen_harness.h"
#include "support/side_menu_pages.h"
#include "support/tap_in_running_loop.h"

namespace orvo {
namespace {

// The parameter is the language code, so each TEST_P runs once in English and once in Arabic.
class PhoneMenu : public test::PhoneScreenHarness, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    PhoneScreenHarness::SetUp();
    // With no slide time a panel is in place as soon as it opens, so taps need not wait for an
    // animation. The duration is a static setting that outlives the test, so TearDown puts 260
    // milliseconds back for tests that run later in the same process.
    PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    PhoneScreenHarness::TearDown();
    PosSlidePanelFrame::setSlideDuration(std::chrono::milliseconds(260));
  }
  QString language() const { return QString::fromLatin1(GetParam()); }
  // A menu that is already closing counts as gone. Waiting for null therefore passes once closing
  // begins, and a test that opens the menu again is not handed the old one on its way out.
  PosSideMenu* shownMenu() const {
    PosSideMenu* menu = onScreen<PosSideMenu>(QStringLiteral("posSideMenu"));
    return menu && !menu->isClosing() ? menu : nullptr;
  }
  // Every part of `root` that is shown lies inside the window's width.
  static QStringList outsideTheWindow(QWidget* root) {
    QStringList outside;
    QWidget* window = root->window();
    // Looks at all descendants, however deep, but not at root itself. Hidden parts and parts with
    // no width are skipped, since they cannot stick out.
    for (QWidget* part : root->findChildren<QWidget*>()) {
      if (!part->isVisible() || part->width() == 0) continue;
      const QRect inWindow(part->mapTo(window, QPoint(0, 0)), part->size());
      // QRect::right() is left plus width minus 1. In a 420 pixel window a part from 0 with width
      // 420 ends at 419 and fits; with width 421 it ends at 420 and is reported. The left edge is
      // checked too, for parts that grow the other way.
      if (inWindow.left() < 0 || inWindow.right() >= window->width()) {
        // Object name and class go into the list, so a failed comparison with an empty list prints
        // which parts stick out.
        outside << part->objectName() + QLatin1Char('/') + QString::fromLatin1(part->metaObject()->className());
      }
    }
    return outside;
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, PhoneMenu, ::testing::Values("en", "ar"));

TEST_P(PhoneMenu, EachPageOfTheMenuOpensOverTheScreen) {
  // The page permissions are granted in the backend's data before the screen opens, so that the
  // access it loads includes them.
  test::allowSideMenuPages(backend().data());
  PosMobileScreen* pos = openPhoneScreen(language());
  ASSERT_NE(pos, nullptr);
  // Being loaded is not enough: the number of keys must also match the pages' keys, so the menu is
  // not opened on access that lacks some of them. std::ssize gives a signed count to compare with
  // Qt's signed size.
  ORVO_WAIT_TRUE_FOR(container().read(effectiveUserAccessProvider).loaded &&
                         container().read(effectiveUserAccessProvider).permissionKeys.size() == std::ssize(test::kSideMenuPageKeys),
                     60000);
  PosPageStack* stack = PosPageStack::of(pos);
  ASSERT_NE(stack, nullptr);

  for (const test::SideMenuPage& item : test::kSideMenuPages) {
    // Adds the entry's name to any failure inside the loop, which otherwise would not tell which
    // page was being opened.
    SCOPED_TRACE(item.entry);
    pos->openMenu();
    PosSideMenu* menu = nullptr;
    ORVO_WAIT_TRUE((menu = shownMenu()) != nullptr);
    PosTileButton* entry = menu->entry(QString::fromLatin1(item.entry));
    ASSERT_NE(entry, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(entry));
    // The tap is made while an event loop runs and is awaited through the stack's pushed signal;
    // the test stops here if no page is pushed.
    ASSERT_TRUE(test::tapInRunningLoopUntil(entry, stack, &PosPageStack::pushed));
    ORVO_WAIT_TRUE(shownMenu() == nullptr);
    // The push alone does not prove the right page: the top page must carry the expected object
    // name and be visible. The limit is 60 seconds.
    ORVO_WAIT_TRUE_FOR(stack->top() && stack->top()->objectName() == QString::fromLatin1(item.page) &&
                           stack->top()->isVisible(),
                       60000);
    // The stack must be empty before the next round, so that the menu opens over the bare screen
    // again and a page left on top is not taken for the next one.
    stack->pop();
    ORVO_WAIT_EQ(stack->depth(), 0);
  }
}

// In scanner mode the header is the scan row for good: the menu is reached from it, and a dine-in sale
// asks for its table at payment, keeps its lines on the free table chosen and is sold on it.
TEST_P(PhoneMenu, InScannerModeTheScanRowLeadsToTheMenuAndADineInSaleAsksForItsTable) {
  PosMobileScreen* pos =
      openPhoneScreen(language(), {420, 800}, [](AppSettings& settings) { settings.barcodeScannerEnabled = true; });
  ASSERT_NE(pos, nullptr);
  // Nothing has opened the search here; the scanner setting alone must bring up the row and its
  // field.
  ORVO_WAIT_TRUE(pos->searchVisible() && pos->searchField()->isVisible());
  PosTileButton* menuButton = pos->headerButton(QStringLiteral("posMobileSearchMenu"));
  ASSERT_NE(menuButton, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(menuButton));
  saveScreenshot(QStringLiteral("phone-scanner-row-") + language());
  tap(menuButton);
  PosSideMenu* menu = nullptr;
  ORVO_WAIT_TRUE((menu = shownMenu()) != nullptr);
  // isVisibleTo asks whether the entry is hidden relative to the menu, not whether it is on screen
  // now, so one that is merely scrolled out of view still passes.
  EXPECT_TRUE(menu->entry(QStringLiteral("posMenuTables"))->isVisibleTo(menu));
  EXPECT_NE(menu->findChild<QWidget*>(QStringLiteral("posMenuSettings")), nullptr);
  saveScreenshot(QStringLiteral("phone-scanner-menu-") + language());
  menu->close();
  ORVO_WAIT_TRUE(shownMenu() == nullptr);

  // Dine in, no table yet.
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("1"));
  // The picker is expected only for a sale without a table, so a table left selected would make
  // the steps below meaningless.
  ASSERT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  const std::vector<int> cells = plainProductCells(2);
  ASSERT_EQ(cells.size(), 2u);
  for (int cell : cells) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  ORVO_WAIT_TRUE(!container().read(posPaymentMethodsListProvider).isEmpty());
  // Kept to compare with the cart after the table is chosen: the lines must be equal in full, not
  // just in number.
  const QList<CartLine> rungUp = container().read(cartProvider).lines;

  tap(pos->checkoutBar()->checkoutButton());
  PosMobileCartSheet* cart = nullptr;
  ORVO_WAIT_TRUE((cart = onScreen<PosMobileCartSheet>()) != nullptr);
  tap(cart->proceedButton());
  PosTablePickerPanel* tables = nullptr;
  ORVO_WAIT_TRUE((tables = onScreen<PosTablePickerPanel>(QStringLiteral("tablePickerPanel"))) != nullptr);
  ORVO_WAIT_TRUE(tables->tile(QStringLiteral("1")) != nullptr);
  // The picker comes before payment, so the checkout sheet must not be open yet; it may appear
  // only after the tile is tapped.
  EXPECT_EQ(onScreen<PosMobileCheckoutSheet>(), nullptr);
  tap(tables->tile(QStringLiteral("1"))->body());

  PosMobileCheckoutSheet* sheet = nullptr;
  ORVO_WAIT_TRUE((sheet = onScreen<PosMobileCheckoutSheet>()) != nullptr);
  ASSERT_TRUE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, QStringLiteral("1"));
  EXPECT_EQ(container().read(cartProvider).lines, rungUp);
  PosTileButton* cash = nullptr;
  ORVO_WAIT_TRUE((cash = sheet->optionChip(QStringLiteral("cash"))) != nullptr);
  tap(cash);
  ORVO_WAIT_EQ(sheet->chosenKey(), QStringLiteral("cash"));
  // Remembers how many requests the backend has had so far, so that the invoice is looked for only
  // among those sent from the confirm tap on.
  const std::size_t from = backend().requests().size();
  tap(sheet->confirmButton());
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  const std::vector<Json> bodies = invoiceBodies(from);
  ASSERT_FALSE(bodies.empty());
  // The table chosen in the picker must reach the invoice as its tag_id. It is compared as text
  // through idText, and a missing key yields an empty Json instead of an error.
  EXPECT_EQ(backend::DataStore::idText(bodies.back().value("tag_id", Json())), QStringLiteral("1"));
  EXPECT_EQ(bodies.back().value("items", Json::array()).size(), 2u);
  // "Sale completed (…)" in the screen's language.
  const QString completed = orvo::tr(QStringLiteral("pos.checkout.completed"), {{QStringLiteral("invoice"), QString()}});
  ORVO_WAIT_TRUE(toastText().startsWith(completed.left(completed.indexOf(QLatin1Char('(')) + 1)));
  // The toast can show while the run is still going, so the test also waits for the run to end
  // before the screen is torn down.
  ORVO_WAIT_TRUE(!pos->actions()->checkoutBusy());
}

// A table picker closed without a choice leaves the sale unpaid and the checkout sheet shut.
TEST_F(PhoneMenu, ADismissedTablePickerOpensNoCheckout) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  container().notifier(posOrderTypesProvider).selectOrderType(QStringLiteral("1"));
  for (int cell : plainProductCells(1)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  // Opens the checkout by the screen's own method instead of through the cart sheet; the table
  // question must come up on this path as well.
  pos->openCheckoutSheet();
  QWidget* frame = nullptr;
  ORVO_WAIT_TRUE((frame = onScreen<QWidget>(QStringLiteral("posSlidePanelFrame"))) != nullptr);
  ORVO_WAIT_TRUE(onScreen<PosTablePickerPanel>(QStringLiteral("tablePickerPanel")) != nullptr);
  // Escape goes to the frame around the picker, which is the widget that has to handle the
  // dismissal.
  QTest::keyClick(frame, Qt::Key_Escape);
  ORVO_WAIT_TRUE(onScreen<PosTablePickerPanel>(QStringLiteral("tablePickerPanel")) == nullptr);
  // Lets queued events run first. A checkout sheet opened late, after the picker had gone, would
  // otherwise be missed by the check for null.
  test::settleEvents();
  EXPECT_EQ(onScreen<PosMobileCheckoutSheet>(), nullptr);
  EXPECT_FALSE(container().read(posOrderTypesProvider).selectedTable.has_value());
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
}

// Checkout → customer → new customer: the form lies over both sheets, takes taps, and fits 420 pixels.
TEST_P(PhoneMenu, TheNewCustomerFormOpensOverTheCheckoutAndFitsAPhone) {
  PosMobileScreen* pos = openPhoneScreen(language(), {420, 800});
  ASSERT_NE(pos, nullptr);
  PosMobileCustomerSheet* sheet = openCustomerSheetOfOneLineSale();
  ASSERT_NE(sheet, nullptr);
  tap(sheet->newCustomerButton());
  NewCustomerScreen* form = nullptr;
  ORVO_WAIT_TRUE((form = onScreen<NewCustomerScreen>()) != nullptr);

  // Above the checkout sheet: its fields and buttons take the cashier's taps.
  QLineEdit* name = form->field(NewCustomerScreen::nameEn);
  ORVO_WAIT_TRUE(canTakeClick(name));
  EXPECT_TRUE(canTakeClick(form->footer()->cancelButton()));
  EXPECT_TRUE(onScreen<PosMobileCheckoutSheet>() != nullptr) << "the checkout waits under the form";
  // Within the phone's width: nothing sticks out and nothing scrolls sideways.
  ORVO_WAIT_TRUE(form->isCompact());
  test::settleEvents();
  // The form's own width is checked separately because outsideTheWindow looks only at its
  // descendants.
  EXPECT_LE(form->width(), 420);
  // A maximum of 0 means the content is no wider than the viewport, so there is nothing to scroll
  // to.
  EXPECT_EQ(form->formScroll()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(outsideTheWindow(form), QStringList());
  // Changing the type and adding a discount each alter the form's content, so the width is
  // measured again after each, once the layout has settled.
  form->setCustomerType(QStringLiteral("b"));
  test::settleEvents();
  EXPECT_EQ(form->formScroll()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(outsideTheWindow(form), QStringList());
  form->addDiscount();
  test::settleEvents();
  EXPECT_EQ(form->formScroll()->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(outsideTheWindow(form), QStringList());
  // Takes the added discount off again and returns to type "c", so the form can be saved with only
  // a name and a phone filled in.
  form->removeDiscount(0);
  form->setCustomerType(QStringLiteral("c"));
  saveScreenshot(QStringLiteral("phone-new-customer-") + language());

  // Saved: the form closes, the new customer is the sale's, and the checkout is there again.
  QTest::keyClicks(name, QStringLiteral("Counter Guest"));
  form->field(NewCustomerScreen::phone)->setText(QStringLiteral("0559876543"));
  tap(form->footer()->okButton());
  // The form closing is the sign that saving succeeded; the selected customer is read only after
  // that.
  ORVO_WAIT_TRUE_FOR(onScreen<NewCustomerScreen>() == nullptr, 60000);
  ORVO_WAIT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->name, QStringLiteral("Counter Guest"));
  ORVO_WAIT_TRUE(onScreen<PosMobileCheckoutSheet>() != nullptr);
}

}  // namespace
}  // namespace orvo
