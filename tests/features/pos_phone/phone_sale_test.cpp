// Whole phone sales against the local back end and a fake thermal printer: the checkout bar's count, the
// cart sheet's edits, and each way the checkout sheet pays.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "features/pos/dialogs/pos_bottom_sheet.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "platform/async/spawn.h"
#include "platform/ui/look_icon.h"
#include "support/esc_pos_decoder.h"
#include "phone_screen_harness.h"

namespace orvo {
namespace {

// Drives the phone selling screen with clicks and key presses, then judges the result by the
// cart's state, the widgets on screen and the invoice requests the back end received. The usual
// path fills the cart, opens the cart sheet from the checkout bar, goes on to the checkout sheet,
// picks a payment chip and confirms. The steps finish on the event loop, so a test waits for each
// outcome before it relies on it. The number of requests is noted just before confirming, so that
// invoices are counted from that point on. Later fixtures cover a running checkout, line edits,
// dragging and text direction.
class PhoneSale : public test::PhoneScreenHarness {
protected:
  // Two plain products in the cart.
  void fillCart() {
    selectOrderWithoutTable();
    const std::vector<int> cells = plainProductCells(2);
    // A failed ASSERT returns from this helper, not from the test that called it, and it needs the
    // helper to return void.
    ASSERT_EQ(cells.size(), 2u);
    for (int cell : cells) clickCell(cell);
    ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
    // The payment methods load apart from the cart. Waiting for them lets a test take the first
    // method from the list and find its chip on the sheet.
    ORVO_WAIT_TRUE(!container().read(posPaymentMethodsListProvider).isEmpty());
  }
  // Looks the chip up again on each try until the sheet has it, and returns once the sheet reports
  // the key as chosen, so a confirm that follows uses this choice.
  void choose(PosMobileCheckoutSheet* sheet, const QString& key) {
    PosTileButton* chip = nullptr;
    ORVO_WAIT_TRUE((chip = sheet->optionChip(key)) != nullptr);
    tap(chip);
    ORVO_WAIT_EQ(sheet->chosenKey(), key);
  }
};

TEST_F(PhoneSale, LinesOfTwoAndAHalfAndOneShowFourItemsAndTheCartSheetEditsThem) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  // Two lines without a packaging (which may take fractions): 2.5 and 1.
  const std::vector<Product> products = container().read(posAllProductsProvider).value();
  ASSERT_GE(products.size(), 2u);
  // The lines are added through the cart itself rather than by clicks, because this test needs the
  // first two products of the catalogue and a quantity that a click on a tile does not give.
  auto& cartNotifier = container().notifier(cartProvider);
  cartNotifier.addProduct(products.at(0));
  cartNotifier.addProduct(products.at(1));
  const QList<CartLine> lines = container().read(cartProvider).lines;
  ASSERT_EQ(lines.size(), 2);
  // Ids are kept because they go on naming the same lines after one of them is removed.
  const QString half = lines.at(0).id;
  const QString one = lines.at(1).id;
  cartNotifier.updateLineQuantity(half, 2.5);
  // The cart must hold 2.5 as it is; rounding belongs to the item count alone.
  ASSERT_EQ(container().read(cartProvider).lines.at(0).quantity, 2.5);
  // 2.5 rounds up to 3 and the line of 1 adds 1, which makes the expected 4.
  const QString fourItems = orvo::tr(QStringLiteral("pos.mobile.items_count"), {{QStringLiteral("count"), QStringLiteral("4")}});
  // Only the end of the label is compared, as other text may stand before the count.
  ORVO_WAIT_TRUE(pos->checkoutBar()->checkoutButton()->label().endsWith(fourItems));
  EXPECT_EQ(pos->checkoutBar()->badge()->text(), QStringLiteral("4"));
  EXPECT_TRUE(pos->checkoutBar()->badge()->isVisible());
  saveScreenshot(QStringLiteral("phone-grid-en"));

  tap(pos->checkoutBar()->cartTile());
  PosMobileCartSheet* sheet = nullptr;
  ORVO_WAIT_TRUE((sheet = onScreen<PosMobileCartSheet>()) != nullptr);
  // A fractional quantity is shown with two decimals; a whole one is shown without any, as the
  // line edit test further down checks.
  ORVO_WAIT_EQ(sheet->quantityTextOf(half), QStringLiteral("2.50"));
  EXPECT_TRUE(sheet->proceedButton()->label().contains(QStringLiteral("4")));
  saveScreenshot(QStringLiteral("phone-cart-sheet-en"));

  // Plus on 2.5 makes 3.5; minus on a line of 1 removes it.
  tap(sheet->plusOf(half));
  // Plus adds a whole unit and keeps the fraction.
  ORVO_WAIT_EQ(container().read(cartProvider).lines.at(0).quantity, 3.5);
  ORVO_WAIT_EQ(sheet->quantityTextOf(half), QStringLiteral("3.50"));
  tap(sheet->minusOf(one));
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  ORVO_WAIT_TRUE(sheet->lineTile(one) == nullptr);
  // After the plus, the count is 4 + 1 = 5. Removing the line of 1 leaves 3.5, which rounds up to
  // 4 again.
  ORVO_WAIT_TRUE(pos->checkoutBar()->checkoutButton()->label().endsWith(
      orvo::tr(QStringLiteral("pos.mobile.items_count"), {{QStringLiteral("count"), QStringLiteral("4")}})));

  // Clear empties the sale at once; the sheet stays with nothing to pay.
  tap(sheet->clearButton());
  ORVO_WAIT_TRUE(container().read(cartProvider).lines.isEmpty());
  // The cart and the sheet are waited for separately, since the sheet follows the cart's change.
  ORVO_WAIT_TRUE(!sheet->proceedButton()->isEnabled());
  EXPECT_TRUE(onScreen<QLabel>(QStringLiteral("posMobileCartEmpty")) != nullptr);
  EXPECT_TRUE(sheet->clearButton()->isInert());
}

TEST_F(PhoneSale, AnEmptyCartOpensNoSheet) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  tap(pos->checkoutBar()->checkoutButton());
  // The toast is the sign that the tap was handled; checking for the absent sheet before it
  // appears would prove nothing.
  ORVO_WAIT_EQ(toastText(), orvo::tr(QStringLiteral("pos.cart.no_items")));
  EXPECT_EQ(onScreen<PosMobileCartSheet>(), nullptr);
}

TEST_F(PhoneSale, CashSendsTheTotalAsPaidAndPrintsTheReceipt) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  fillCart();
  // Read before paying, because a finished sale empties the cart and its total with it.
  const double total = container().read(cartProvider).total();
  ASSERT_GT(total, 0);
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  choose(sheet, QStringLiteral("cash"));
  saveScreenshot(QStringLiteral("phone-checkout-sheet-en"));
  const std::size_t from = backend().requests().size();
  tap(sheet->confirmButton());
  // The emptied cart marks the sale as accepted, so the invoice request has been recorded by the
  // time it is looked up.
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  const std::vector<Json> bodies = invoiceBodies(from);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("payment_method", ""), "cash");
  EXPECT_EQ(bodies[0].value("payment_status", ""), "close");
  // This must hold before the next line indexes the key, which a constant JSON object allows only
  // for a key it has.
  ASSERT_TRUE(bodies[0].contains("cash_paid"));
  // Half of the smallest two-decimal step is allowed, so a total that is rounded when sent still
  // matches.
  EXPECT_NEAR(bodies[0]["cash_paid"].get<double>(), total, 0.005);
  ORVO_WAIT_TRUE(toastText().startsWith(QStringLiteral("Sale completed")));
  // The receipt is waited for on its own with a longer limit, as an emptied cart does not say that
  // printing is done.
  ORVO_WAIT_TRUE_FOR(!receiptPrinter_.jobs().isEmpty(), 30000);
  EXPECT_GT(receiptPrinter_.jobs().last().size(), 200);
  test::saveEscPosPreview(receiptPrinter_.jobs().last(), 576, QStringLiteral("phone-sale-receipt"));
  // Lets the checkout run to its end before the test finishes and the fixture is torn down.
  ORVO_WAIT_TRUE(!pos->actions()->checkoutBusy());
}

TEST_F(PhoneSale, KeepOpenSendsTheBranchsFirstMethodKeyAndACardSendsNoPaidAmount) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  fillCart();
  // Taken from the loaded list instead of being written out, so the check follows whichever method
  // the branch lists first.
  const QString firstKey = container().read(posPaymentMethodsListProvider).first().methodKey;
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  choose(sheet, PosMobilePaymentOption::kOpenKey);
  std::size_t from = backend().requests().size();
  tap(sheet->confirmButton());
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  std::vector<Json> bodies = invoiceBodies(from);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(QString::fromStdString(bodies[0].value("payment_method", "")), firstKey);
  EXPECT_EQ(bodies[0].value("payment_status", ""), "open");
  EXPECT_FALSE(bodies[0].contains("cash_paid"));
  // The same screen makes a second sale below, and a checkout still running would get in its way.
  ORVO_WAIT_TRUE(!pos->actions()->checkoutBusy());

  fillCart();
  sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  choose(sheet, QStringLiteral("card"));
  // Noted anew, or the keep-open invoice would be counted together with the card one.
  from = backend().requests().size();
  tap(sheet->confirmButton());
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  bodies = invoiceBodies(from);
  ASSERT_EQ(bodies.size(), 1u);
  // A card method (sent under the back end's name for it).
  EXPECT_NE(bodies[0].value("payment_method", ""), "cash");
  // A missing field reads as the empty string, which would pass the check against "cash"; this one
  // rules that out.
  EXPECT_NE(bodies[0].value("payment_method", ""), "");
  EXPECT_EQ(bodies[0].value("payment_status", ""), "close");
  EXPECT_FALSE(bodies[0].contains("cash_paid"));
}

// In Arabic the checkout's amounts read "… ر.س" like its split dialog: no "SAR" beside "ر.س".
TEST_F(PhoneSale, InArabicTheCheckoutsAmountsUseOneCurrencySign) {
  PosMobileScreen* pos = openPhoneScreen(QStringLiteral("ar"), {420, 860});
  ASSERT_NE(pos, nullptr);
  fillCart();
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  choose(sheet, PosMobilePaymentOption::kSplitKey);
  // Gives pending updates from the choice time to reach the labels before their texts are
  // gathered.
  test::settleEvents();
  // Tile buttons are asked for their own label as well as the plain labels, since the amounts may
  // stand on either. Hidden widgets are left out, because text nobody sees does not count.
  const auto shownTexts = [](QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
      if (label->isVisible()) texts << label->text();
    }
    for (PosTileButton* button : root->findChildren<PosTileButton*>()) {
      if (button->isVisible()) texts << button->label();
    }
    return texts;
  };
  QStringList sheetTexts = shownTexts(sheet);
  // Requiring at least one Arabic sign keeps the next check meaningful: a sheet without any
  // amounts would also have no "SAR".
  EXPECT_TRUE(sheetTexts.filter(QStringLiteral("ر.س")).size() >= 1) << sheetTexts.join(u'|').toStdString();
  EXPECT_TRUE(sheetTexts.filter(QStringLiteral("SAR")).isEmpty()) << sheetTexts.join(u'|').toStdString();
  saveScreenshot(QStringLiteral("phone-checkout-sheet-ar"));
  // With split chosen, confirming opens the split dialog instead of paying at once.
  tap(sheet->confirmButton());
  QWidget* split = nullptr;
  ORVO_WAIT_TRUE((split = onScreen<QWidget>(QStringLiteral("splitPaymentDialog"))) != nullptr);
  test::settleEvents();
  const QStringList splitTexts = shownTexts(split);
  EXPECT_TRUE(splitTexts.filter(QStringLiteral("ر.س")).size() >= 1) << splitTexts.join(u'|').toStdString();
  EXPECT_TRUE(splitTexts.filter(QStringLiteral("SAR")).isEmpty()) << splitTexts.join(u'|').toStdString();
}

TEST_F(PhoneSale, ASplitReachesTheInvoice) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  fillCart();
  const double total = container().read(cartProvider).total();
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  choose(sheet, PosMobilePaymentOption::kSplitKey);
  tap(sheet->confirmButton());
  QLineEdit* cash = nullptr;
  ORVO_WAIT_TRUE((cash = onScreen<QLineEdit>(QStringLiteral("splitCashField"))) != nullptr);
  QLineEdit* card = onScreen<QLineEdit>(QStringLiteral("splitCardField"));
  ASSERT_NE(card, nullptr);
  // The cash part is a whole number and the card takes the rest: a total of 23.50 gives 11.00 in
  // cash and 12.50 by card. Two unequal amounts can come out of this, so the parts are compared by
  // their sum.
  const double cashPart = std::floor(total / 2);
  cash->setText(QString::number(cashPart, 'f', 2));
  card->setText(QString::number(total - cashPart, 'f', 2));
  saveScreenshot(QStringLiteral("phone-split-en"));
  // Noted after the dialog is filled in, because its primary button is what sends the sale.
  const std::size_t from = backend().requests().size();
  tap(onScreen<QWidget>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  const std::vector<Json> bodies = invoiceBodies(from);
  ASSERT_EQ(bodies.size(), 1u);
  ASSERT_TRUE(bodies[0].contains("payments"));
  ASSERT_EQ(bodies[0]["payments"].size(), 2u);
  // Cash comes first among the payments. The second is only required to differ from it, as its key
  // is not fixed here.
  EXPECT_EQ(bodies[0]["payments"][0].value("payment_method", ""), "cash");
  EXPECT_NE(bodies[0]["payments"][1].value("payment_method", ""), "cash");
  double paid = 0;
  for (const Json& row : bodies[0]["payments"]) paid += row.value("amount", 0.0);
  // Both parts were typed with two decimals, so their sum may miss the total by a rounding step;
  // 0.011 allows for 0.01 and a little floating-point error.
  EXPECT_NEAR(paid, total, 0.011);
  EXPECT_EQ(onScreen<PosMobileCheckoutSheet>(), nullptr);
}

TEST_F(PhoneSale, APercentDiscountSetElsewhereStaysWhenTheFieldIsLeftAlone) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  fillCart();
  // Set in another layout (kept in an order tab): a percent the fixed-amount field cannot show.
  container().notifier(cartProvider).applyCartDiscount(true, 10);
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->discountField(), nullptr);
  // An empty field here means that no fixed amount is set, not that there is no discount.
  // Confirming must not take it as an order to remove the percentage.
  EXPECT_TRUE(sheet->discountField()->text().isEmpty());
  choose(sheet, QStringLiteral("card"));
  const std::size_t from = backend().requests().size();
  tap(sheet->confirmButton());
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  const std::vector<Json> bodies = invoiceBodies(from);
  ASSERT_EQ(bodies.size(), 1u);
  ASSERT_TRUE(bodies[0].contains("items"));
  // The cart's percentage reaches the invoice on the items. The discount is read as text, and a
  // missing one counts as "0", which fails the comparison with 10.
  for (const Json& item : bodies[0]["items"]) {
    EXPECT_NEAR(QString::fromStdString(item.value("discount", "0")).toDouble(), 10.0, 1e-9) << item.dump();
  }
}

TEST_F(PhoneSale, TheDiscountFieldShowsAFixedDiscountAndATypedAmountReplacesAPercent) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  fillCart();
  // False selects a fixed amount, which the field can show, with two decimals.
  container().notifier(cartProvider).applyCartDiscount(false, 5);
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  ORVO_WAIT_EQ(sheet->discountField()->text(), QStringLiteral("5.00"));
  // The discount turns into a percentage while the sheet is already open, so the typing below has
  // something to replace.
  container().notifier(cartProvider).applyCartDiscount(true, 10);
  sheet->discountField()->clear();
  // Sent key by key, so the filter runs on every change: the text grows to "12.34" and the final 5
  // is dropped.
  QTest::keyClicks(sheet->discountField(), QStringLiteral("12.345"));
  EXPECT_EQ(sheet->discountField()->text(), QStringLiteral("12.34"));
  // The cart is read without a confirm, so the typed amount must have reached it during the
  // typing.
  const CartState cart = container().read(cartProvider);
  EXPECT_EQ(cart.cartDiscountAmount, std::optional<double>(12.34));
  // An unset percentage and one of zero both mean that no percentage applies.
  EXPECT_FALSE(cart.cartDiscountPercent.has_value() && *cart.cartDiscountPercent > 0);
  // Emptied by the cashier, the field removes the cart discount when confirmed.
  sheet->discountField()->clear();
  // Read from the cart while the sheet is still open and unconfirmed.
  EXPECT_EQ(container().read(cartProvider).cartDiscountValue(), 0.0);
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

// Uses the harness as it stands, so these tests fill the cart themselves.
class PhoneCheckout : public test::PhoneScreenHarness {};

TEST_F(PhoneCheckout, WhileACheckoutRunsTheCheckoutButtonSpinsAndTakesNoTap) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  // Holding back the invoice reply stretches the checkout, so there is time to see the busy state
  // and to click during it.
  backend().setDelay("POST", test::kInvoicesPattern, 1500);
  // No chip is picked afterwards; the sheet is confirmed with the payment it opened with.
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  const std::size_t from = backend().requests().size();
  tap(sheet->confirmButton());
  ORVO_WAIT_TRUE(pos->actions()->checkoutBusy());
  ORVO_WAIT_TRUE(pos->checkoutBar()->checkoutButton()->isBusy());
  // Clicks directly because tap() first waits until its target can take a click, which a busy
  // button is meant to refuse.
  QTest::mouseClick(pos->checkoutBar()->checkoutButton(), Qt::LeftButton);
  test::settleEvents();
  EXPECT_EQ(onScreen<PosMobileCartSheet>(), nullptr);
  ORVO_WAIT_TRUE_FOR(!pos->actions()->checkoutBusy(), 15000);
  ORVO_WAIT_TRUE(!pos->checkoutBar()->checkoutButton()->isBusy());
  // One invoice shows that the click made during the checkout did not start another sale.
  EXPECT_EQ(invoiceBodies(from).size(), 1u);
  // Puts the back end's normal speed back.
  backend().setDelay("POST", test::kInvoicesPattern, 0);
}

TEST_F(PhoneCheckout, ACancelledSplitLeavesTheSheetOpen) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(1)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  PosTileButton* split = nullptr;
  ORVO_WAIT_TRUE((split = sheet->optionChip(PosMobilePaymentOption::kSplitKey)) != nullptr);
  tap(split);
  tap(sheet->confirmButton());
  QWidget* cancel = nullptr;
  ORVO_WAIT_TRUE((cancel = onScreen<QWidget>(QStringLiteral("dialogCancel"))) != nullptr);
  tap(cancel);
  // The dialog has to be gone first; until then the sheet behind it would look untouched whatever
  // cancelling does.
  ORVO_WAIT_TRUE(onScreen<QWidget>(QStringLiteral("splitPaymentDialog")) == nullptr);
  // Comparing the pointers shows that the same sheet stayed, rather than a new one opening in its
  // place.
  EXPECT_EQ(onScreen<PosMobileCheckoutSheet>(), sheet);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
}

TEST_F(PhoneCheckout, InFuelModeATypedPhoneMakesAGuestAndDeletingItDropsOnlyTheGuest) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(1)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  // The sheet is opened directly, not through the cart sheet, to reach fuel mode. Its callback
  // ignores the request, so this test sells nothing.
  auto opening = PosMobileCheckoutSheet::show(pos, container(), false, [](const MobileCheckoutRequest&) {}, true);
  // The inner lambda is a coroutine that captures nothing and takes the task by value. The task
  // therefore lives in the coroutine's own frame and stays valid while suspended, after the
  // lambdas are gone.
  spawn(Lifetime::unowned(), [&] { return [](QCoro::Task<> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(opening)); },
        "fuel sheet");
  PosMobileCheckoutSheet* sheet = nullptr;
  ORVO_WAIT_TRUE((sheet = onScreen<PosMobileCheckoutSheet>()) != nullptr);
  EXPECT_EQ(sheet->discountField(), nullptr);
  ASSERT_NE(sheet->phoneField(), nullptr);
  QTest::keyClicks(sheet->phoneField(), QStringLiteral("512345678"));
  // Typing alone selects the guest; nothing has been confirmed yet.
  std::optional<MgmtCustomer> customer = container().read(selectedPosCustomerProvider);
  ASSERT_TRUE(customer.has_value());
  EXPECT_EQ(customer->name, QStringLiteral("Cash Customer"));
  // The empty id is what tells a guest from a registered customer.
  EXPECT_TRUE(customer->id.isEmpty());
  // Compares the end of the number, which leaves room for a prefix before the nine typed digits.
  EXPECT_TRUE(customer->phone.endsWith(QStringLiteral("512345678")));
  // One Backspace for each of the nine digits, which leaves the field empty.
  for (int i = 0; i < 9; ++i) QTest::keyClick(sheet->phoneField(), Qt::Key_Backspace);
  EXPECT_FALSE(container().read(selectedPosCustomerProvider).has_value());

  // A registered customer stays when the field is emptied.
  MgmtCustomer registered;
  registered.id = QStringLiteral("3");
  registered.name = QStringLiteral("Mohammed Al-Otaibi");
  container().notifier(selectedPosCustomerProvider).setState(registered);
  // A key and a Backspace leave the field empty again, this time with a registered customer
  // selected.
  QTest::keyClicks(sheet->phoneField(), QStringLiteral("x"));
  QTest::keyClick(sheet->phoneField(), Qt::Key_Backspace);
  ASSERT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_EQ(container().read(selectedPosCustomerProvider)->id, QStringLiteral("3"));
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

class PhoneCartEdit : public test::PhoneScreenHarness {};

TEST_F(PhoneCartEdit, ATapOnALineEditsItThroughTheAddOnSheet) {
  PosMobileScreen* pos = openPhoneScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(1)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  // Kept to show at the end that the edit changed this line and did not replace it with another.
  const QString id = container().read(cartProvider).lines.first().id;
  tap(pos->checkoutBar()->cartTile());
  PosMobileCartSheet* sheet = nullptr;
  ORVO_WAIT_TRUE((sheet = onScreen<PosMobileCartSheet>()) != nullptr);
  QWidget* tile = nullptr;
  ORVO_WAIT_TRUE((tile = sheet->lineTile(id)) != nullptr);
  // A tap beside the buttons, on the name.
  QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
  QWidget* plus = nullptr;
  ORVO_WAIT_TRUE((plus = onScreen<QWidget>(QStringLiteral("addonQtyPlus"))) != nullptr);
  tap(plus);
  // The plus changes the quantity inside the add-on sheet; the primary button is then pressed to
  // bring it to the cart, 1 + 1 = 2.
  tap(onScreen<QWidget>(QStringLiteral("dialogPrimary")));
  ORVO_WAIT_EQ(container().read(cartProvider).lines.first().quantity, 2.0);
  EXPECT_EQ(container().read(cartProvider).lines.first().id, id);
  ORVO_WAIT_EQ(sheet->quantityTextOf(id), QStringLiteral("2"));
}

// The checkout sheet's handle drags it between half and 95 % of the height; pulled further down it closes.
class PhoneCheckoutDrag : public PhoneSale, public ::testing::WithParamInterface<std::tuple<const char*, QSize>> {
protected:
  // Drags the handle strip of `box` by `dy` pixels (up when negative) and lets go.
  static void dragHandle(QWidget* box, int dy) {
    // The pointer moves on the screen; the box moves under it as it resizes.
    const QPointF start(box->width() / 2.0, 9);
    // Taken once, before the first event. The box's top edge moves as it resizes, so an origin
    // read later would shift the pointer's path on the screen.
    const QPointF origin = box->mapToGlobal(QPointF(0, 0));
    // The screen position comes from the fixed origin, while the local one is worked out anew for
    // each event from where the box is now. The two thus agree even after a resize.
    const auto send = [box, origin](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
      const QPointF global = origin + at;
      QMouseEvent event(type, box->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(box, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Four equal steps stand in for a real drag: a dy of -400 passes through -100, -200 and -300.
    // Dividing by 4.0 keeps fractions of a pixel.
    for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, start + QPointF(0, dy * step / 4.0), Qt::LeftButton);
    // On release the left button is the cause of the event but no longer held, hence the empty
    // button state.
    send(QEvent::MouseButtonRelease, start + QPointF(0, dy), Qt::NoButton);
  }
};

TEST_P(PhoneCheckoutDrag, TheHandleResizesTheSheetWithinItsRange) {
  const QString language = QString::fromLatin1(std::get<0>(GetParam()));
  const QSize size = std::get<1>(GetParam());
  PosMobileScreen* pos = openPhoneScreen(language, size);
  ASSERT_NE(pos, nullptr);
  fillCart();
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  auto* frame = qobject_cast<PosBottomSheetFrame*>(sheet->window()->findChild<PosBottomSheetFrame*>());
  ASSERT_NE(frame, nullptr);
  QWidget* box = frame->content();
  // Measured afresh at each call, as the share of the available height that the box takes up.
  const auto share = [&] { return static_cast<double>(box->height()) / frame->room(); };
  // The sheet opens at 92 %, and the drags below start from there, so it must have settled first.
  ORVO_WAIT_TRUE(box->isVisible() && std::abs(share() - 0.92) < 0.01);
  // The drags build on each other, so their order matters. Up 400 pixels from 0.92 stops at the
  // 0.95 limit; down a fifth gives 0.95 - 0.20 = 0.75; down three tenths would give 0.45 but is
  // held at 0.5.
  const struct {
    int dy;
    double share;
  } drags[] = {{-400, 0.95}, {frame->room() / 5, 0.75}, {frame->room() * 3 / 10, 0.5}};
  for (const auto& d : drags) {
    dragHandle(box, d.dy);
    ORVO_WAIT_TRUE(std::abs(share() - d.share) < 0.01) << d.dy << ": " << share();
    // QRect's bottom is the last row inside it, so a box that touches the lower edge of the room
    // ends at room - 1.
    EXPECT_EQ(box->geometry().bottom(), frame->room() - 1) << "the sheet left the bottom edge";
  }
  ASSERT_NE(onScreen<PosMobileCheckoutSheet>(), nullptr) << "dragged to its lowest it stays";
  saveScreenshot(QStringLiteral("phone-checkout-dragged-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));
  // A third of the height down from 0.5 would leave about 0.17. That is far below the lower limit,
  // unlike the 0.45 that was held, so the sheet closes.
  dragHandle(box, frame->room() / 3);
  ORVO_WAIT_TRUE(onScreen<PosMobileCheckoutSheet>() == nullptr);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2) << "closing the sheet sells nothing";
}

// The link-a-customer row's chevron points to the row's far end: right in English, left in Arabic.
class PhoneCheckoutDirection : public PhoneSale, public ::testing::WithParamInterface<const char*> {};

// Checks the direction the icon is given, how it is drawn and where it sits, since any of these
// could be right while another is wrong.
TEST_P(PhoneCheckoutDirection, TheCustomerChevronPointsToTheRowsFarEnd) {
  const QString language = QString::fromLatin1(GetParam());
  ASSERT_NE(openPhoneScreen(language, QSize(420, 860)), nullptr);
  fillCart();
  PosMobileCheckoutSheet* sheet = openCheckout();
  ASSERT_NE(sheet, nullptr);
  auto* chevron = sheet->findChild<LookIcon*>(QStringLiteral("posMobileLinkCustomerChevron"));
  ASSERT_NE(chevron, nullptr);
  ORVO_WAIT_TRUE(chevron->isVisible());
  const bool rightToLeft = language == QLatin1String("ar");
  EXPECT_EQ(chevron->isRightToLeft(), rightToLeft);
  EXPECT_EQ(chevron->drawnMirrored(), rightToLeft);
  // It sits at the far end of the row too.
  QWidget* row = sheet->findChild<QWidget*>(QStringLiteral("posMobileLinkCustomer"));
  ASSERT_NE(row, nullptr);
  // The chevron's centre is mapped into the row's coordinates, so it can be compared with half the
  // row's width.
  const int middle = chevron->mapTo(row, chevron->rect().center()).x();
  // Both sides are yes-or-no values: in English the centre must lie past the middle, in Arabic it
  // must not.
  EXPECT_EQ(middle > row->width() / 2, !rightToLeft) << middle;
}

INSTANTIATE_TEST_SUITE_P(Languages, PhoneCheckoutDirection, ::testing::Values("en", "ar"));

// Two languages times three window sizes make six runs, including low, wide windows where the
// sheet has less height to move in.
INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, PhoneCheckoutDrag,
                         ::testing::Combine(::testing::Values("en", "ar"),
                                            ::testing::Values(QSize(420, 860), QSize(1024, 600), QSize(1366, 768))));

}  // namespace
}  // namespace orvo
