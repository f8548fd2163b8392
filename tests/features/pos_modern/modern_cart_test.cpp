// The modern cart at the counter: the split payment reaching the invoice, the scanner (also during a
// lookup), voiding, typed quantities, the totals and switching layouts with a sale in the cart.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVariantAnimation>

#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/json.h"
#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/services/pos_barcode_scan_queue.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "modern_screen_harness.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

// The slow lookup sets its delay under this pattern and clears it under the same one, so both
// calls must name the same route.
const QString kProductsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/products");

class ModernCart : public test::ModernScreenHarness {
protected:
  // Looks in the window by object name. Tests compare the result with nullptr to tell that a
  // dialog or sheet is not on screen, so look again after each change rather than keep the
  // pointer.
  template <typename T>
  T* shown(const QString& name) const {
    return test::firstShown<T>(window_.get(), name);
  }
  // The last invoice the back end was sent.
  // Adds the product of `cell` sold by the piece without packagings, so its quantity may be fractional.
  QString addLooseProduct(int cell) {
    // A copy, so clearing the packagings leaves the grid's own product as it was. The cell must
    // hold a product, as the pointer is dereferenced unchecked; callers take it from
    // plainProductCells.
    Product product = *grid()->productAtCell(cell);
    product.packagings.clear();
    container().notifier(cartProvider).addProduct(product);
    // Relies on the cart putting a new line at the front. Were lines appended, this would name the
    // oldest line instead.
    return container().read(cartProvider).lines.first().id;
  }
  Json lastInvoiceBody() {
    // Walks from the newest request back, so the first match is the latest invoice even when other
    // requests followed it.
    for (auto it = backend().requests().crbegin(); it != backend().requests().crend(); ++it) {
      if (it->method == "POST" && it->path.endsWith(QStringLiteral("/invoices"))) return Json::parse(it->body.toStdString());
    }
    // A null value when no invoice was posted: contains("payments") is then false, so the caller's
    // check fails with a readable dump instead of an exception.
    return Json();
  }
};

// A product at 12.50 with VAT (10.869565 without) and an add-on of 2.50 before VAT, as the add-on sheet puts
// it in the cart: its row shows the unit and the line as the invoice prices them, 15.38 (12.50 and the add-on's
// 2.875 with VAT, 2.88), as the footer and the stored invoice do, in either language and at either width.
class ModernCartAmounts : public ModernCart, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

// Two languages by two widths make four cases. Each opens its own screen and saves a picture under
// its own language and width.
INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, ModernCartAmounts,
                         ::testing::Combine(::testing::Values("en", "ar"), ::testing::Values(1024, 1366)));

TEST_P(ModernCartAmounts, ALineWithAnAddOnShowsWhatTheInvoiceStores) {
  const auto [language, width] = GetParam();
  PosModernScreen* pos = openModernScreen(QLatin1String(language), QSize(width, 768));
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  const std::vector<int> cells = plainProductCells(1);
  ASSERT_EQ(cells.size(), 1u);
  // The prices are set on a copy of the first plain product, so the amounts checked below don't
  // depend on the demo catalogue.
  Product product = *grid()->productAtCell(cells[0]);
  product.packagings.clear();
  product.price = 12.5;
  product.priceExclVat = 10.869565;
  product.vatRate = 15;
  CartLineFoodOptions cheese;
  // The add-on's 2.50 is before VAT: at 15 % it becomes 2.5 × 1.15 = 2.875. The flat add-on beside
  // it gives only a name and no price.
  cheese.addons = {InvoiceAddonGroup{.id = 40, .options = {InvoiceAddonOption{.name = QStringLiteral("Cheese"), .price = 2.5}}}};
  cheese.flatAddons = {CartFlatAddon{.name = QStringLiteral("Cheese")}};
  CartNotifier& cartState = container().notifier(cartProvider);
  cartState.addProductWithOptions(product, std::nullopt, std::nullopt, cheese, std::nullopt, 1, 15, std::nullopt);
  const QString line = cartState.state().lines.first().id;
  // Gives the line its net price unrounded. With the six-decimal net the sum would be (10.869565 +
  // 2.5) × 1.15 = 15.37499975, which rounds to 15.37 and not to the 15.38 expected below.
  cartState.updateLinePrice(line, 12.5 / 1.15, 12.5);

  QWidget* row = nullptr;
  // The assignment sits inside the waited condition, so every try looks the row up again until the
  // panel has built it.
  ORVO_WAIT_TRUE((row = shown<QWidget>(QStringLiteral("posModernCartLine_") + line)) != nullptr);
  // A missing row or label reads as an empty string, so a wait simply tries again and a check
  // fails as a plain mismatch rather than on a null pointer.
  const auto text = [](QWidget* parent, const char* name) {
    auto* label = parent ? parent->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
  };
  // Only the total is waited for; the unit price and the footer are read straight after it, so
  // they must be up to date by the time the row is.
  ORVO_WAIT_EQ(text(row, "total"), QStringLiteral("15.38"));
  EXPECT_EQ(text(row, "price"), QStringLiteral("15.38 × 1"));
  EXPECT_EQ(text(shown<QWidget>(QStringLiteral("posModernTotal_Total")), "amount"), QStringLiteral("15.38"));
  saveScreenshot(QStringLiteral("modern-cart-addon-line-%1-%2").arg(QLatin1String(language)).arg(width));

  PosTileButton* cash = cart()->findChild<PosTileButton*>(QStringLiteral("posModernPay_cash"));
  ASSERT_NE(cash, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);
  // The cart empties only once the sale has gone through, which makes this the sign that the
  // invoice can be looked up. It gets 15 seconds because the sale goes by way of the back end.
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  const backend::Json& invoices =
      backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(invoices.empty());
  // Compared exactly: the invoice has to hold the rounded 15.38, and a stored 15.375 would fail. A
  // missing total reads as 0.0 and fails too.
  EXPECT_EQ(invoices.back().value("total", 0.0), 15.38);
  waitForSalePrinting(1);
}

TEST_F(ModernCart, PaymentWithTwoMethodsOpensTheSplitDialogWhoseRowsReachTheInvoice) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  const double total = container().read(cartProvider).total();
  PosTileButton* payment = cart()->paymentButton();
  ORVO_WAIT_TRUE(canTakeClick(payment));
  QTest::mouseClick(payment, Qt::LeftButton);
  ORVO_WAIT_TRUE(shown<QLineEdit>(QStringLiteral("splitCardField")) != nullptr);
  saveScreenshot(QStringLiteral("modern-split-dialog"));
  QLineEdit* cash = shown<QLineEdit>(QStringLiteral("splitCashField"));
  QLineEdit* card = shown<QLineEdit>(QStringLiteral("splitCardField"));
  // A whole amount below the total, so both methods have a share. For a total of 27.50 the card
  // gets 13.00 and cash owes 14.50. A total under 2 would leave the card with 0, so the two
  // products must cost more than that together.
  const double onCard = std::floor(total / 2);
  QTest::keyClicks(card, QString::number(onCard, 'f', 2));
  // Cash is typed 5 over what is owed, as when a customer hands over a larger note: 19.50 in the
  // example of 27.50. The invoice must still carry 14.50, which tells the amount due from the
  // amount typed.
  QTest::keyClicks(cash, QString::number(total - onCard + 5, 'f', 2));
  auto* done = shown<QPushButton>(QStringLiteral("dialogPrimary"));
  ORVO_WAIT_TRUE(canTakeClick(done));
  // Counted just before the click, so the difference afterwards is this sale's requests alone, and
  // a double submission would show as 2.
  const int before = requestCount("POST", QStringLiteral("/invoices"));
  QTest::mouseClick(done, Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  EXPECT_EQ(requestCount("POST", QStringLiteral("/invoices")) - before, 1);
  const Json sent = lastInvoiceBody();
  // Both rows of the split are on the invoice: the card part as typed, cash the rest of the total.
  ASSERT_TRUE(sent.contains("payments") && sent["payments"].is_array()) << sent.dump();
  ASSERT_EQ(sent["payments"].size(), 2u) << sent.dump();
  // Cash comes first on the invoice although the card field was filled in first.
  EXPECT_EQ(sent["payments"][0]["payment_method"], "cash");
  EXPECT_NEAR(sent["payments"][0]["amount"].get<double>(), total - onCard, 0.005);
  // Only says that the second row isn't cash; the name the card method goes by is left open.
  EXPECT_NE(sent["payments"][1]["payment_method"], "cash");
  EXPECT_NEAR(sent["payments"][1]["amount"].get<double>(), onCard, 0.005);
  waitForSalePrinting(1);
}

TEST_F(ModernCart, ACodeAndEnterAddsALineAlsoWhileAnotherIsLookedUp) {
  PosModernScreen* pos =
      openModernScreen(QStringLiteral("en"), {1280, 800}, [](AppSettings& s) { s.barcodeScannerEnabled = true; });
  ASSERT_NE(pos, nullptr);
  QLineEdit* field = pos->catalogue()->searchField();
  // Nothing is clicked before typing: with the scanner setting on, the search field must take the
  // focus by itself, or a scanner's keystrokes would go nowhere.
  ORVO_WAIT_TRUE(field->hasFocus());
  const Product product = *grid()->productAtCell(0);
  // Without a barcode the next lines would press Return in an empty field and add nothing.
  ASSERT_FALSE(product.barcode.isEmpty());
  QTest::keyClicks(field, product.barcode);
  QTest::keyClick(field, Qt::Key_Return);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  // The field has to be empty after a scan, or the next code would be typed onto the end of this
  // one.
  EXPECT_TRUE(field->text().isEmpty());

  // An unknown code is looked up on the back end, slowly; the known code scanned meanwhile waits its turn.
  backend().setDelay("GET", kProductsPattern, 700);
  QTest::keyClicks(field, QStringLiteral("9990000000001"));
  QTest::keyClick(field, Qt::Key_Return);
  // The second code has to arrive while the first lookup is still running; without this wait the
  // test could pass with no scan ever queued.
  ORVO_WAIT_TRUE(pos->barcodeScanBusy());
  QTest::keyClicks(field, product.barcode);
  QTest::keyClick(field, Qt::Key_Return);
  // Checked without waiting: the field is cleared as soon as the code is taken, not when its turn
  // comes, so further scans can follow.
  EXPECT_TRUE(field->text().isEmpty());
  // The queued code raises the existing line from 1 to 2 instead of adding a second line. A new
  // line would come first in the cart and read 1 here.
  ORVO_WAIT_EQ_FOR(container().read(cartProvider).lines.first().quantity, 2.0, 60000);
  backend().setDelay("GET", kProductsPattern, 0);
}

TEST_F(ModernCart, VoidAsksFirstAndOnlyAYesEmptiesTheCart) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  // An empty cart asks nothing.
  test::runTask(pos->voidOrder());
  EXPECT_EQ(shown<QWidget>(QStringLiteral("confirmDialog")), nullptr);

  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  ORVO_WAIT_TRUE(canTakeClick(cart()->voidButton()));
  QTest::mouseClick(cart()->voidButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE(shown<QPushButton>(QStringLiteral("dialogCancel")) != nullptr);
  EXPECT_EQ(shown<QLabel>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Void order?"));
  saveScreenshot(QStringLiteral("modern-void-asks"));
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("dialogCancel")), Qt::LeftButton);
  // Waits for the dialog to close before looking at the cart, so the two lines are counted after
  // the answer was dealt with.
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("confirmDialog")) == nullptr);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2);

  QTest::mouseClick(cart()->voidButton(), Qt::LeftButton);
  ORVO_WAIT_TRUE(shown<QPushButton>(QStringLiteral("dialogPrimary")) != nullptr);
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("dialogPrimary")), Qt::LeftButton);
  ORVO_WAIT_TRUE(container().read(cartProvider).lines.isEmpty());
  ORVO_WAIT_TRUE(toasts().contains(QStringLiteral("Order voided")));
}

TEST_F(ModernCart, TypedOneAndAHalfSetsAndZeroRestores) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  // A line whose packaging takes only whole numbers keeps its label.
  clickCell(plainProductCells(1).front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  const CartLine whole = container().read(cartProvider).lines.first();
  // Guards the case itself: if the demo product had no packaging, or one that takes fractions, the
  // click below would rightly open the field.
  ASSERT_TRUE(whole.selectedPackaging() && !whole.selectedPackaging()->allowFractional);
  ORVO_WAIT_TRUE(cart()->quantityControl(whole.id) != nullptr && cart()->quantityControl(whole.id)->text()->isVisible());
  QTest::mouseClick(cart()->quantityControl(whole.id)->text(), Qt::LeftButton);
  // The click is delivered before mouseClick returns, so the state can be read without waiting.
  EXPECT_FALSE(cart()->quantityControl(whole.id)->isEditing());
  // Taken out so that the loose product added next, from the same cell, is the only line and
  // first() is sure to mean it.
  container().notifier(cartProvider).deleteLine(whole.id);

  const QString id = addLooseProduct(plainProductCells(1).front());
  ORVO_WAIT_TRUE(cart()->quantityControl(id) != nullptr);
  PosModernQtyControl* qty = cart()->quantityControl(id);
  ORVO_WAIT_TRUE(qty->text()->isVisible());
  QTest::mouseClick(qty->text(), Qt::LeftButton);
  ORVO_WAIT_TRUE(qty->isEditing() && qty->field()->isVisible());
  // Selects the old quantity so that the typed text replaces it instead of being added to it.
  qty->field()->selectAll();
  QTest::keyClicks(qty->field(), QStringLiteral("1.5"));
  QTest::keyClick(qty->field(), Qt::Key_Return);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.first().quantity, 1.5);
  // The label shows two decimals while the cart holds 1.5.
  ORVO_WAIT_EQ(qty->text()->text(), QStringLiteral("1.50"));

  // A seventh decimal is not taken; 0 puts the old quantity back.
  QTest::mouseClick(qty->text(), Qt::LeftButton);
  ORVO_WAIT_TRUE(qty->isEditing());
  qty->field()->selectAll();
  QTest::keyClicks(qty->field(), QStringLiteral("2.1234567"));
  // The extra digit is refused as it is typed, not rounded in: rounding would have given 2.123457.
  EXPECT_EQ(qty->field()->text(), QStringLiteral("2.123456"));
  qty->field()->selectAll();
  QTest::keyClicks(qty->field(), QStringLiteral("0"));
  QTest::keyClick(qty->field(), Qt::Key_Return);
  ORVO_WAIT_TRUE(!qty->isEditing());
  // The field held 2.123456 and then 0, and neither reached the cart: both label and line are back
  // at 1.5.
  EXPECT_EQ(qty->text()->text(), QStringLiteral("1.50"));
  EXPECT_EQ(container().read(cartProvider).lines.first().quantity, 1.5);
}

TEST_F(ModernCart, AQuantityBeingTypedStaysWithItsLineWhenALineAboveComesAndGoes) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  const std::vector<int> cells = plainProductCells(3);
  ASSERT_EQ(cells.size(), 3u);
  const QString id = addLooseProduct(cells[0]);
  ORVO_WAIT_TRUE(cart()->quantityControl(id) != nullptr && cart()->quantityControl(id)->text()->isVisible());
  // Kept to be compared later with what the panel returns for the same line: a rebuilt row would
  // have a new control and lose the typed text.
  PosModernQtyControl* qty = cart()->quantityControl(id);
  QTest::mouseClick(qty->text(), Qt::LeftButton);
  ORVO_WAIT_TRUE(qty->isEditing());
  qty->field()->selectAll();
  QTest::keyClicks(qty->field(), QStringLiteral("4"));
  // New lines come in above it, and one of them goes again.
  addLooseProduct(cells[1]);
  addLooseProduct(cells[2]);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);
  // Makes sure the line deleted next is one of the newcomers and not the one being edited.
  ASSERT_NE(container().read(cartProvider).lines.first().id, id);
  container().notifier(cartProvider).deleteLine(container().read(cartProvider).lines.first().id);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  test::settleEvents();
  // The typed text is still in this line's field and sets this line's quantity.
  EXPECT_EQ(cart()->quantityControl(id), qty);
  EXPECT_TRUE(qty->isEditing());
  EXPECT_EQ(qty->field()->text(), QStringLiteral("4"));
  QTest::keyClick(qty->field(), Qt::Key_Return);
  // The edited line is the oldest and so stands last; the quantity must land there and leave the
  // newer line at 1.
  ORVO_WAIT_EQ(container().read(cartProvider).lines.last().quantity, 4.0);
  EXPECT_EQ(container().read(cartProvider).lines.last().id, id);
  EXPECT_EQ(container().read(cartProvider).lines.first().quantity, 1.0);
}

TEST_F(ModernCart, TheTaxRowIsTheInvoicesTaxAfterTheCartDiscountAndTheRowsAddUp) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  for (int cell : plainProductCells(3)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);
  container().notifier(cartProvider).applyCartDiscount(true, 10);
  // Read after the discount is applied, so the expected totals are worked out from the same lines
  // and discount the footer shows.
  const CartState state = container().read(cartProvider);
  const PosCartDisplayTotals expected =
      posCartDisplayTotals(state.lines, state.cartDiscountAmount, state.cartDiscountPercent);
  // The Discount row is not there for a cart without one, so waiting for all four labels also
  // waits until the footer has taken the discount in.
  ORVO_WAIT_EQ(cart()->totalLabels(), (QStringList{QStringLiteral("Subtotal"), QStringLiteral("Discount"),
                                                   QStringLiteral("Tax"), QStringLiteral("Total")}));
  EXPECT_EQ(cart()->totalAmount(QStringLiteral("Tax")), formatCents(expected.taxCents));
  // The discount row reads as a negative amount, which is why the sum below adds it rather than
  // subtracting it.
  EXPECT_EQ(cart()->totalAmount(QStringLiteral("Discount")), formatCents(-expected.discountCents));
  // Subtotal − discount + tax = total, to the halala, as the rows read.
  const auto cents = [this](const QString& label) {
    return qRound64(cart()->totalAmount(label).toDouble() * 100);
  };
  EXPECT_EQ(cents(QStringLiteral("Subtotal")) + cents(QStringLiteral("Discount")) + cents(QStringLiteral("Tax")),
            cents(QStringLiteral("Total")));
  // The tax is less than the lines' own tax before the discount.
  qint64 undiscountedTax = 0;
  // Each line's tax is rounded to cents before it is added, as the gross less the net of that line
  // without the cart discount.
  for (const CartLine& line : state.lines) undiscountedTax += qRound64((line.lineTotal() - line.lineSubtotalExclVat()) * 100);
  EXPECT_LT(cents(QStringLiteral("Tax")), undiscountedTax);
}

TEST_F(ModernCart, ATapSelectsALineAndARightClickOpensItsAddOnsForEditing) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  const QString second = container().read(cartProvider).lines.last().id;
  ORVO_WAIT_TRUE(cart()->lineRow(second) != nullptr && canTakeClick(cart()->lineRow(second)));
  QWidget* row = cart()->lineRow(second);
  // Near the row's left edge at half its height, away from the row's own controls. The same point
  // is used on the first row, so it must lie inside that one too.
  const QPoint spot(12, row->height() / 2);
  QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, spot);
  ORVO_WAIT_EQ(container().read(cartProvider).selectedLineId.value_or(QString()), second);
  // Lets pending events run first, so a sheet opened by the tap would have appeared by the time
  // its absence is checked.
  test::settleEvents();
  EXPECT_EQ(shown<QWidget>(QStringLiteral("productAddonSheet")), nullptr);

  const QString first = container().read(cartProvider).lines.first().id;
  QWidget* firstRow = cart()->lineRow(first);
  QTest::mousePress(firstRow, Qt::RightButton, Qt::NoModifier, spot);
  QTest::mouseRelease(firstRow, Qt::RightButton, Qt::NoModifier, spot);
  ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("productAddonSheet")) != nullptr);
  // The right click selects its line as well as opening the sheet: the selection was on the second
  // line until now.
  EXPECT_EQ(container().read(cartProvider).selectedLineId.value_or(QString()), first);
  saveScreenshot(QStringLiteral("modern-line-edit"));
}

// A tap on another line moves the highlight: it fades in on the tapped line over 120 ms while it fades out
// on the line that had it.
TEST_F(ModernCart, TheHighlightMovesToTheTappedLineOver120Ms) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  const QString first = container().read(cartProvider).lines.first().id;
  const QString selected = container().read(cartProvider).selectedLineId.value_or(QString());
  // Picks whichever of the two lines is not selected, without assuming which one the cart selects
  // after adding. One must be selected, as its row is looked up below.
  const QString other = selected == first ? container().read(cartProvider).lines.last().id : first;
  ORVO_WAIT_TRUE(cart()->lineRow(other) != nullptr && canTakeClick(cart()->lineRow(other)));
  auto* fadeIn = cart()->lineRow(other)->findChild<QVariantAnimation*>(QStringLiteral("posModernLineHighlight"));
  auto* fadeOut = cart()->lineRow(selected)->findChild<QVariantAnimation*>(QStringLiteral("posModernLineHighlight"));
  ASSERT_NE(fadeIn, nullptr);
  ASSERT_NE(fadeOut, nullptr);
  // Both spies are attached before the click, so neither animation can finish unseen.
  QSignalSpy inEnded(fadeIn, &QAbstractAnimation::finished);
  QSignalSpy outEnded(fadeOut, &QAbstractAnimation::finished);
  QWidget* row = cart()->lineRow(other);
  QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(12, row->height() / 2));
  ORVO_WAIT_EQ(container().read(cartProvider).selectedLineId.value_or(QString()), other);
  // Exactly one finish each: a fade that ran twice would go past 1 and never meet the condition.
  ORVO_WAIT_TRUE(inEnded.count() == 1 && outEnded.count() == 1);
  for (QVariantAnimation* fade : {fadeIn, fadeOut}) EXPECT_EQ(fade->duration(), 120);
  // The end values tell the directions apart, as both fades share the name and duration: the
  // tapped row ends fully highlighted, the other with none.
  EXPECT_EQ(fadeIn->endValue().toReal(), 1.0);
  EXPECT_EQ(fadeOut->endValue().toReal(), 0.0);
}

TEST_F(ModernCart, SwitchingToClassicAndBackKeepsTheCart) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  // A copy taken before the switch, compared whole after each one, so a changed id, quantity or
  // order would fail as well as a lost line.
  const QList<CartLine> lines = container().read(cartProvider).lines;
  // Changes only the layout in a copy of the current settings and runs the save to its end before
  // returning.
  const auto switchTo = [this](const QString& layout) {
    AppSettings settings = container().read(appSettingsProvider);
    settings = settings.copyWith({.layout = layout});
    test::runTask(container().notifier(appSettingsProvider).save(settings));
  };
  switchTo(QStringLiteral("visual"));
  // Waits for the modern screen to be gone too, not only for the classic one to appear. From here
  // on pos must not be used.
  ORVO_WAIT_TRUE(posScreen()->classicScreen() != nullptr && posScreen()->modernScreen() == nullptr);
  EXPECT_EQ(container().read(cartProvider).lines, lines);
  switchTo(QStringLiteral("modern"));
  ORVO_WAIT_TRUE(screen() != nullptr && posScreen()->classicScreen() == nullptr);
  EXPECT_EQ(container().read(cartProvider).lines, lines);
  // The new cart panel has to draw the kept lines as well, since the checks above look only at the
  // cart's state.
  ORVO_WAIT_TRUE(cart()->lineRow(lines.first().id) != nullptr);
}

}  // namespace
}  // namespace orvo
