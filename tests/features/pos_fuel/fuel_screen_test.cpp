// The filling-station screen against the local back end and a fake thermal printer: a fuel is chosen, an
// amount typed, the litres shown, and the sale paid through the fuel checkout with a customer phone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/utils/invoice_readers.h"
#include "core/utils/phone_numbers.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/customers/customer_selection_screen.h"
#include "features/pos/customers/pos_customer_dialog_footer.h"
#include "features/pos/fuel/fuel_sale_rules.h"
#include "features/pos/fuel/gas_station_customer_phone_section.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "fuel_harness.h"

namespace orvo {
namespace {

const QString kInvoicesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices");

class FuelScreen : public test::FuelHarness {
protected:
  // Chooses the first fuel (SAR 2.18) and types 100.
  void chooseFuelAndAmount(PosGasStationScreen* screen) {
    clickCard(screen, 0);
    ORVO_WAIT_TRUE(screen->selectedProduct().has_value());
    ASSERT_DOUBLE_EQ(screen->selectedProduct()->price, 2.18);
    screen->amountField()->setFocus();
    QTest::keyClicks(screen->amountField(), QStringLiteral("100"));
    ORVO_WAIT_TRUE(screen->canPay());
  }
};

TEST_F(FuelScreen, AHundredAtTwoEighteenSellsFortyFiveLitresToAPhoneGuestWithTheSms) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->payButton()->isEnabled());
  EXPECT_EQ(screen->payButton()->text(), orvo::tr(QStringLiteral("pos.gas_station.pay_select_product")));
  chooseFuelAndAmount(screen);
  EXPECT_EQ(screen->litresValue()->text(), QStringLiteral("45.871560 L"));
  EXPECT_EQ(screen->unitPriceValue()->text(), QStringLiteral("SAR 2.180000 /L"));
  EXPECT_EQ(screen->payButton()->text(), QStringLiteral("Pay SAR 100.00"));
  saveScreenshot(QStringLiteral("pos_fuel/fuel_screen_en"));

  click(screen->payButton());
  ORVO_WAIT_TRUE(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")) != nullptr);
  // The cart is one fuel line of the litres.
  const CartState cart = container().read(cartProvider);
  ASSERT_EQ(cart.lines.size(), 1);
  EXPECT_NEAR(cart.lines.first().quantity, 45.87156, 1e-9);

  QLineEdit* phone = anywhere<QLineEdit>(QStringLiteral("gasPhoneField"));
  phone->setFocus();
  QTest::keyClicks(phone, QStringLiteral("512345678"));
  ORVO_WAIT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  const MgmtCustomer guest = *container().read(selectedPosCustomerProvider);
  EXPECT_EQ(guest.name, QStringLiteral("Cash Customer"));
  EXPECT_EQ(guest.phone, QStringLiteral("0512345678"));
  EXPECT_TRUE(guest.id.isEmpty());
  ORVO_WAIT_TRUE(anywhere<QLabel>(QStringLiteral("gasPhoneLinkedHint")) != nullptr);
  click(anywhere<QCheckBox>(QStringLiteral("gasSendSms")));
  ORVO_WAIT_TRUE(container().read(sendInvoiceSmsOnCheckoutProvider));
  saveScreenshot(QStringLiteral("pos_fuel/fuel_checkout_en"));

  const size_t invoicesBefore = requests("POST", QStringLiteral("/invoices")).size();
  click(anywhere<QPushButton>(QStringLiteral("fuelCheckoutConfirm")));
  ORVO_WAIT_EQ_FOR(requests("POST", QStringLiteral("/invoices")).size(), invoicesBefore + 1, 15000);
  // Success empties the form.
  ORVO_WAIT_TRUE_FOR(!screen->selectedProduct().has_value() && screen->amountField()->text().isEmpty(), 15000);
  EXPECT_FALSE(screen->payButton()->isEnabled());

  const backend::Json body = *requests("POST", QStringLiteral("/invoices")).back().json;
  EXPECT_EQ(body["customer"].value("phone", std::string()), "0512345678") << body.dump();
  EXPECT_EQ(body["customer"].value("send_sms", false), true) << body.dump();
  ASSERT_EQ(body["items"].size(), 1u);
  EXPECT_NEAR(body["items"][0]["quantity"].get<double>(), 45.87, 0.01);
  // The back end texted the invoice to that phone.
  const backend::Json& invoices = backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
  const backend::Json& issued = invoices.back();
  ASSERT_TRUE(issued.contains("messages")) << issued.dump();
  EXPECT_EQ(issued["messages"][0].value("phone", std::string()), "0512345678");
  EXPECT_EQ(issued["messages"][0].value("channel", std::string()), "sms");
  // The receipt reached the printer before the test ends.
  ORVO_WAIT_TRUE_FOR(!receiptPrinter_.jobs().isEmpty(), 30000);
}

TEST_F(FuelScreen, AFailedSaleKeepsTheFuelAndTheAmount) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  chooseFuelAndAmount(screen);
  backend().failNext("POST", kInvoicesPattern, 422, backend::Json{{"message", "The pump is offline."}});
  click(screen->payButton());
  click(anywhere<QPushButton>(QStringLiteral("fuelCheckoutConfirm")));
  ORVO_WAIT_TRUE_FOR(toastText().contains(QStringLiteral("The pump is offline.")), 15000);
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  ORVO_WAIT_TRUE(!screen->paying());
  ASSERT_TRUE(screen->selectedProduct().has_value());
  EXPECT_EQ(screen->selectedProduct()->id, QStringLiteral("9001"));
  EXPECT_EQ(screen->amountField()->text(), QStringLiteral("100"));
  EXPECT_TRUE(screen->payButton()->isEnabled());
}

TEST_F(FuelScreen, ARegisteredCustomerShowsAsACardThatCanBeTakenOff) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  MgmtCustomer sara;
  sara.id = QStringLiteral("1");
  sara.name = QStringLiteral("Sara Al-Qahtani");
  sara.phone = QStringLiteral("0551234567");
  container().notifier(selectedPosCustomerProvider).setState(sara);
  chooseFuelAndAmount(screen);
  click(screen->payButton());
  ORVO_WAIT_TRUE(anywhere<GasStationCustomerPhoneSection>() != nullptr);
  GasStationCustomerPhoneSection* section = anywhere<GasStationCustomerPhoneSection>();
  ORVO_WAIT_TRUE(section->showsRegisteredCard());
  EXPECT_FALSE(section->showsLinkedHint());
  EXPECT_EQ(section->phoneField()->text(), QStringLiteral("551234567"));
  EXPECT_FALSE(section->smsBox()->isChecked());

  click(section->removeButton());
  ORVO_WAIT_TRUE(!section->showsRegisteredCard());
  EXPECT_FALSE(container().read(selectedPosCustomerProvider).has_value());
  EXPECT_TRUE(section->phoneField()->text().isEmpty());
  EXPECT_TRUE(section->phoneField()->isVisible());
  // A typed phone makes the guest; clearing it drops the guest again.
  section->phoneField()->setFocus();
  QTest::keyClicks(section->phoneField(), QStringLiteral("5"));
  ORVO_WAIT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  QTest::keyClick(section->phoneField(), Qt::Key_Backspace);
  ORVO_WAIT_TRUE(!container().read(selectedPosCustomerProvider).has_value());
}

TEST_F(FuelScreen, TheFullCustomerButtonOpensTheSelectionAboveTheCheckoutAndFillsThePhone) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  chooseFuelAndAmount(screen);
  click(screen->payButton());
  ORVO_WAIT_TRUE(anywhere<GasStationCustomerPhoneSection>() != nullptr);
  click(anywhere<GasStationCustomerPhoneSection>()->fullCustomerButton());
  ORVO_WAIT_TRUE(anywhere<CustomerSelectionScreen>() != nullptr);
  CustomerSelectionScreen* selection = anywhere<CustomerSelectionScreen>();
  ORVO_WAIT_TRUE_FOR(!selection->listedCustomers().isEmpty(), 15000);
  // The selection is in front: its rows take clicks.
  ORVO_WAIT_TRUE(anywhere<QFrame>(QStringLiteral("customerRow")) != nullptr);
  click(anywhere<QFrame>(QStringLiteral("customerRow")));
  const MgmtCustomer first = selection->listedCustomers().first();
  ORVO_WAIT_TRUE(selection->footer()->okButton()->isEnabled());
  click(selection->footer()->okButton());
  ORVO_WAIT_TRUE(anywhere<CustomerSelectionScreen>() == nullptr);
  // Back on the checkout with the registered customer's card and phone.
  ORVO_WAIT_TRUE(anywhere<GasStationCustomerPhoneSection>() != nullptr);
  GasStationCustomerPhoneSection* section = anywhere<GasStationCustomerPhoneSection>();
  ORVO_WAIT_TRUE(section->showsRegisteredCard());
  EXPECT_EQ(container().read(selectedPosCustomerProvider).value_or(MgmtCustomer{}).id, first.id);
  EXPECT_EQ(section->phoneField()->text(), saLocalPhoneDisplay(first.phone));
  EXPECT_TRUE(canTakeClick(anywhere<QPushButton>(QStringLiteral("fuelCheckoutConfirm"))));
}

TEST_F(FuelScreen, TheChecksBeforePayingAnswerWithoutTouchingTheCart) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  // A lone point is no amount.
  clickCard(screen, 0);
  ORVO_WAIT_TRUE(screen->selectedProduct().has_value());
  QTest::keyClicks(screen->amountField(), QStringLiteral("."));
  EXPECT_FALSE(screen->payButton()->isEnabled());
  EXPECT_EQ(screen->payButton()->text(), orvo::tr(QStringLiteral("pos.gas_station.pay_enter_amount")));
  // A chip writes its amount and shows as chosen; 149.99 chooses no chip.
  click(screen->quickChip(2));
  EXPECT_EQ(screen->amountField()->text(), QStringLiteral("150.00"));
  EXPECT_TRUE(screen->quickChip(2)->property("chosen").toBool());
  screen->amountField()->setText(QStringLiteral("149.99"));
  EXPECT_FALSE(screen->quickChip(2)->property("chosen").toBool());
  // The fuel without a price: no summary, and paying says so.
  clickCard(screen, 2);
  ORVO_WAIT_TRUE(screen->selectedProduct() && screen->selectedProduct()->id == QStringLiteral("9003"));
  EXPECT_TRUE(screen->summaryBox()->isHidden());
  click(screen->payButton());
  ORVO_WAIT_EQ(toastText(), orvo::tr(QStringLiteral("pos.gas_station.invalid_price")));
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
}

TEST_F(FuelScreen, ColumnsFollowTheAvailableWidthNotTheStoredLayoutSpelling) {
  // "Gas-Station" in any case is the filling-station layout; a phone-wide window keeps it.
  PosGasStationScreen* screen = openFuelScreen(QStringLiteral("en"), {519, 800}, QStringLiteral("Gas-Station"));
  ASSERT_NE(screen, nullptr);
  FuelProductGrid* grid = screen->productGrid();
  ORVO_WAIT_EQ(grid->width(), 519);
  EXPECT_EQ(grid->columns(), 3);
  window_->resize(520, 800);
  ORVO_WAIT_EQ(grid->width(), 520);
  ORVO_WAIT_EQ(grid->columns(), 4);
  EXPECT_FALSE(grid->scrolls());
  // Three fuels in one row: the grid is exactly as tall as that row.
  const int tileHeight = grid->card(0)->height();
  EXPECT_NEAR(grid->height(), tileHeight + 16, 2);
}

TEST_F(FuelScreen, ReadsRightToLeftInArabicOnAPhoneSizedWindow) {
  PosGasStationScreen* screen = openFuelScreen(QStringLiteral("ar"), {400, 800});
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->isRightToLeft());
  EXPECT_EQ(screen->productGrid()->columns(), 3);
  chooseFuelAndAmount(screen);
  EXPECT_EQ(screen->litresValue()->text(), QStringLiteral("45.871560 L"));
  EXPECT_EQ(screen->payButton()->text(),
            orvo::tr(QStringLiteral("pos.gas_station.pay"), {{QStringLiteral("amount"), QStringLiteral("100.00")}}));
  saveScreenshot(QStringLiteral("pos_fuel/fuel_screen_ar"));
  click(screen->payButton());
  ORVO_WAIT_TRUE(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")) != nullptr);
  QTest::keyClicks(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")), QStringLiteral("5123-4567 89"));
  // Letters, blanks and dashes do not stay, nor a tenth digit.
  ORVO_WAIT_EQ(anywhere<QLineEdit>(QStringLiteral("gasPhoneField"))->text(), QStringLiteral("512345678"));
  saveScreenshot(QStringLiteral("pos_fuel/fuel_checkout_ar"));
  click(anywhere<QPushButton>(QStringLiteral("fuelCheckoutCancel")));
  ORVO_WAIT_TRUE(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")) == nullptr);
  // Leaving the checkout without paying keeps the fuel line and the form.
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
  EXPECT_EQ(screen->amountField()->text(), QStringLiteral("100"));
}

TEST_F(FuelScreen, PrintLastPrintsTheNewestInvoiceEvenWhileASearchNarrowsTheList) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  // The branch's invoice cache follows this back end (earlier tests' back ends left theirs in it).
  test::runTask(container().notifier(posTransactionsProvider).refreshFromApi());
  ORVO_WAIT_TRUE_FOR(!container().read(posTransactionsProvider).invoices.isEmpty(), 15000);
  // The newest issued invoice of the branch, by its date.
  const QList<InvoiceRecord> all = container().read(posTransactionsProvider).invoices;
  std::optional<InvoiceRecord> newest = newestInvoice(all);
  ASSERT_TRUE(newest.has_value());
  // A search that finds only other invoices narrows the list.
  PosIssuedInvoiceFilters filters = container().read(posTransactionsProvider).filters;
  InvoiceRecord older = all.last();
  ASSERT_NE(older.id, newest->id);
  filters.irn = resolveInvoiceIrn(older.raw).value_or(QString());
  ASSERT_FALSE(filters.irn.isEmpty()) << older.raw.dump();
  test::runTask(container().notifier(posTransactionsProvider).applyFilters(filters));
  ORVO_WAIT_TRUE_FOR(container().read(posTransactionsProvider).filters.usesApiQuery(), 5000);
  backend().clearRequests();
  click(screen->printButton());
  ORVO_WAIT_TRUE_FOR(toastText() == orvo::tr(QStringLiteral("pos.transactions.print_sent")) ||
                         (PosToast::current() && PosToast::current()->background() == kPosToastError),
                     30000);
  EXPECT_EQ(toastText(), orvo::tr(QStringLiteral("pos.transactions.print_sent")));
  EXPECT_FALSE(requests("GET", QStringLiteral("/invoices/") + newest->id + QStringLiteral("/print-json")).empty())
      << "the newest invoice was not the one printed";
  EXPECT_TRUE(requests("GET", QStringLiteral("/invoices/") + older.id + QStringLiteral("/print-json")).empty());
}

}  // namespace
}  // namespace orvo
