// The filling-station screen against the local back end's demo filling station and a fake thermal printer:
// a fuel is chosen, an amount typed, the litres shown, and the sale paid through the phone checkout sheet
// in its fuel mode with a customer phone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/phone_numbers.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/fuel/fuel_sale_rules.h"
#include "features/pos/fuel/gas_station_customer_phone_section.h"
#include "features/pos/phone/pos_mobile_checkout_sheet.h"
#include "features/pos/phone/pos_mobile_customer_sheet.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/widgets/pos_catalog_empty_state.h"
#include "features/pos/widgets/pos_tile_button.h"
#include "platform/ui/elided_label.h"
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

  // At phone width the title gets the room the buttons and the session block leave, cut with an ellipsis
  // rather than drawn under the session block.
  void expectTitleSharesTheHeader(PosGasStationScreen* screen) {
    ElidedLabel* title = screen->title();
    QWidget* session = screen->sessionBlock();
    ORVO_WAIT_TRUE(title->isVisible() && session->isVisible() && session->width() > 0);
    const QRect titleBox(title->mapTo(screen, QPoint(0, 0)), title->size());
    const QRect sessionBox(session->mapTo(screen, QPoint(0, 0)), session->size());
    EXPECT_FALSE(titleBox.intersects(sessionBox));
    const QString full = orvo::tr(QStringLiteral("pos.gas_station.title"));
    const QString shown = title->shownText();
    EXPECT_TRUE(shown == full || shown.endsWith(QChar(0x2026))) << shown.toStdString();
  }

  // Pays the chosen fuel: the checkout sheet opens in its fuel mode.
  PosMobileCheckoutSheet* openCheckout(PosGasStationScreen* screen) {
    click(screen->payButton());
    PosMobileCheckoutSheet* sheet = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (sheet = anywhere<PosMobileCheckoutSheet>()) != nullptr; }, 15000));
    return sheet;
  }

  // The invoices the checkout posted from the `from`-th request on.
  std::vector<backend::Json> invoiceBodies(std::size_t from) {
    std::vector<backend::Json> bodies;
    const auto all = backend().requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].method == "POST" && all[i].path.endsWith(QStringLiteral("/invoices")) && all[i].json) {
        bodies.push_back(*all[i].json);
      }
    }
    return bodies;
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

  PosMobileCheckoutSheet* sheet = openCheckout(screen);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->phoneSection(), nullptr);
  EXPECT_EQ(sheet->discountField(), nullptr);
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
  click(sheet->confirmButton());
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
  const backend::Json& invoices = stationRecords("invoices");
  const backend::Json& issued = invoices.back();
  ASSERT_TRUE(issued.contains("messages")) << issued.dump();
  EXPECT_EQ(issued["messages"][0].value("phone", std::string()), "0512345678");
  EXPECT_EQ(issued["messages"][0].value("channel", std::string()), "sms");
  // The receipt reached the printer before the test ends.
  ORVO_WAIT_TRUE_FOR(!receiptPrinter_.jobs().isEmpty(), 30000);
}

// The litre the screen itself names (the unit of a fuel sold by the litre) reads in the screen's language,
// and so does the currency of the unit price.
struct FuelUnitCase {
  const char* language;
  const char* cardUnit;  // in the card's price line
  const char* litres;
  const char* unitPrice;
};

class FuelScreenUnits : public FuelScreen, public ::testing::WithParamInterface<FuelUnitCase> {};

TEST_P(FuelScreenUnits, ReadInTheScreensLanguage) {
  const FuelUnitCase& c = GetParam();
  PosGasStationScreen* screen = openFuelScreen(QString::fromLatin1(c.language));
  ASSERT_NE(screen, nullptr);
  auto* cardPrice = screen->productGrid()->card(0)->findChild<QLabel*>(QStringLiteral("fuelCardPrice"));
  ASSERT_NE(cardPrice, nullptr);
  EXPECT_TRUE(cardPrice->text().endsWith(QString::fromUtf8(c.cardUnit))) << cardPrice->text().toStdString();
  chooseFuelAndAmount(screen);
  EXPECT_EQ(screen->litresValue()->text(), QString::fromUtf8(c.litres));
  EXPECT_EQ(screen->unitPriceValue()->text(), QString::fromUtf8(c.unitPrice));
}

INSTANTIATE_TEST_SUITE_P(Languages, FuelScreenUnits,
                         ::testing::Values(FuelUnitCase{"en", "/ ltr", "45.871560 L", "SAR 2.180000 /L"},
                                           FuelUnitCase{"ar", "/ لتر", "45.871560 ل", "2.180000 ر.س /ل"}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(FuelScreen, AFailedSaleKeepsTheFuelAndTheAmount) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  chooseFuelAndAmount(screen);
  backend().failNext("POST", kInvoicesPattern, 422, backend::Json{{"message", "The pump is offline."}});
  PosMobileCheckoutSheet* sheet = openCheckout(screen);
  ASSERT_NE(sheet, nullptr);
  click(sheet->confirmButton());
  ORVO_WAIT_TRUE_FOR(toastText().contains(QStringLiteral("The pump is offline.")), 15000);
  EXPECT_EQ(PosToast::current()->background(), kPosToastError);
  ORVO_WAIT_TRUE(!screen->paying());
  ASSERT_TRUE(screen->selectedProduct().has_value());
  EXPECT_EQ(screen->selectedProduct()->id, QStringLiteral("9101"));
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

// A registered customer's long name is cut with an ellipsis on one line: the card stays as wide as the block.
class FuelScreenLongCustomerName : public FuelScreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(FuelScreenLongCustomerName, IsCutOnTheRegisteredCustomerCard) {
  const QString language = QString::fromLatin1(GetParam());
  PosGasStationScreen* screen = openFuelScreen(language, {400, 800});
  ASSERT_NE(screen, nullptr);
  MgmtCustomer company;
  company.id = QStringLiteral("7");
  company.name = QStringLiteral("Gulf Transport and Heavy Equipment Trading Company Limited");
  company.phone = QStringLiteral("0551234567");
  container().notifier(selectedPosCustomerProvider).setState(company);
  chooseFuelAndAmount(screen);
  ASSERT_NE(openCheckout(screen), nullptr);
  GasStationCustomerPhoneSection* section = nullptr;
  ORVO_WAIT_TRUE((section = anywhere<GasStationCustomerPhoneSection>()) != nullptr && section->showsRegisteredCard() &&
                 section->isVisible());
  auto* card = section->findChild<QWidget*>(QStringLiteral("gasRegisteredCustomer"));
  ASSERT_NE(card, nullptr);
  ORVO_WAIT_TRUE(card->isVisible() && card->width() > 0);
  auto* name = card->findChild<ElidedLabel*>(QStringLiteral("gasRegisteredCustomerName"));
  ASSERT_NE(name, nullptr) << "the name is not cut to the card";
  EXPECT_EQ(name->text(), company.name);
  EXPECT_TRUE(name->shownText().endsWith(QChar(0x2026))) << name->shownText().toStdString();
  EXPECT_LE(card->width(), section->width());
  EXPECT_LE(section->mapTo(screen->window(), QPoint(section->width(), 0)).x(), screen->window()->width());
  saveScreenshot(QStringLiteral("pos_fuel/fuel_long_customer_") + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, FuelScreenLongCustomerName, ::testing::Values("en", "ar"));

TEST_F(FuelScreen, TheFullCustomerButtonOpensTheCustomerSheetAboveTheCheckoutAndFillsThePhone) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  chooseFuelAndAmount(screen);
  PosMobileCheckoutSheet* checkout = openCheckout(screen);
  ASSERT_NE(checkout, nullptr);
  click(checkout->phoneSection()->fullCustomerButton());
  PosMobileCustomerSheet* customers = nullptr;
  ORVO_WAIT_TRUE((customers = anywhere<PosMobileCustomerSheet>()) != nullptr);
  ORVO_WAIT_TRUE_FOR(!customers->shownNames().isEmpty(), 15000);
  // The customer sheet lies above the checkout: it takes the cashier's taps.
  ORVO_WAIT_TRUE(canTakeClick(customers->searchField()));
  customers->selectRow(0);
  ORVO_WAIT_TRUE(anywhere<PosMobileCustomerSheet>() == nullptr);
  // Back on the checkout with the registered customer's card and phone.
  const std::optional<MgmtCustomer> chosen = container().read(selectedPosCustomerProvider);
  ASSERT_TRUE(chosen.has_value());
  ASSERT_FALSE(chosen->phone.isEmpty());
  GasStationCustomerPhoneSection* section = checkout->phoneSection();
  ORVO_WAIT_TRUE(section->showsRegisteredCard());
  ORVO_WAIT_EQ(section->phoneField()->text(), saLocalPhoneDisplay(chosen->phone));
  EXPECT_TRUE(canTakeClick(checkout->confirmButton()));
}

TEST_F(FuelScreen, TheChecksBeforePayingAnswerWithoutTouchingTheCart) {
  // A fuel whose price was never set, after the station's three.
  backend::Json unpriced = stationRecords("products").back();
  unpriced["id"] = 9199;
  unpriced["product_name"] = unpriced["name_en"] = "Kerosene (no price)";
  unpriced["name_ar"] = "كيروسين";
  unpriced["price"] = 0;
  unpriced["price_incl_vat"] = 0;
  unpriced["order_index"] = 9;
  stationRecords("products").push_back(unpriced);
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
  clickCard(screen, 3);
  ORVO_WAIT_TRUE(screen->selectedProduct() && screen->selectedProduct()->id == QStringLiteral("9199"));
  EXPECT_TRUE(screen->summaryBox()->isHidden());
  click(screen->payButton());
  ORVO_WAIT_EQ(toastText(), orvo::tr(QStringLiteral("pos.gas_station.invalid_price")));
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
}

TEST_F(FuelScreen, TheStoredLayoutPicksTheFuelScreenAndAnotherLayoutSwapsItOut) {
  ASSERT_NE(openFuelScreen(), nullptr);
  auto* pos = find<PosScreen>(QStringLiteral("posScreen"));
  ASSERT_NE(pos, nullptr);
  AppSettings settings = container().read(appSettingsProvider);
  test::runTask(container().notifier(appSettingsProvider).save(settings.copyWith({.layout = QStringLiteral("visual")})));
  ORVO_WAIT_TRUE(pos->classicScreen() != nullptr && pos->gasStationScreen() == nullptr);
  settings = container().read(appSettingsProvider);
  test::runTask(container().notifier(appSettingsProvider).save(settings.copyWith({.layout = QStringLiteral("gas_station")})));
  ORVO_WAIT_TRUE(fuelScreen() != nullptr && pos->classicScreen() == nullptr);
}

TEST_F(FuelScreen, WithoutTheProgramsMakerTheClassicScreenStandsIn) {
  withScreenMaker_ = false;
  startProgram(QStringLiteral("en"), {1280, 800}, QStringLiteral("gas_station"));
  PosScreen* pos = nullptr;
  ORVO_WAIT_TRUE_FOR((pos = find<PosScreen>(QStringLiteral("posScreen"))) != nullptr && pos->classicScreen() != nullptr, 20000);
  EXPECT_EQ(pos->screenLayout(), PosScreenLayout::gasStation);
  EXPECT_EQ(pos->gasStationScreen(), nullptr);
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

// The amount field keeps any run of digits: an amount far past the quick amounts chooses no chip, and the
// screen goes on offering to pay it.
class FuelScreenLongAmount : public FuelScreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(FuelScreenLongAmount, ThirtyDigitsChooseNoQuickChip) {
  const QString language = QString::fromLatin1(GetParam());
  PosGasStationScreen* screen = openFuelScreen(language, {1280, 800});
  ASSERT_NE(screen, nullptr);
  clickCard(screen, 0);
  ORVO_WAIT_TRUE(screen->selectedProduct().has_value());
  click(screen->quickChip(1));
  ORVO_WAIT_TRUE(screen->quickChip(1)->property("chosen").toBool());
  const QString typed(30, QLatin1Char('9'));
  screen->amountField()->setFocus();
  screen->amountField()->selectAll();
  QTest::keyClicks(screen->amountField(), typed);
  ORVO_WAIT_EQ(screen->amountField()->text(), typed);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(screen->quickChip(i)->property("chosen").toBool()) << i;
  EXPECT_TRUE(screen->canPay());
  saveScreenshot(QStringLiteral("pos_fuel/fuel_thirty_digits_") + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, FuelScreenLongAmount, ::testing::Values("en", "ar"));

TEST_F(FuelScreen, ReadsRightToLeftInArabicOnAPhoneSizedWindow) {
  PosGasStationScreen* screen = openFuelScreen(QStringLiteral("ar"), {400, 800});
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->isRightToLeft());
  EXPECT_EQ(screen->productGrid()->columns(), 3);
  expectTitleSharesTheHeader(screen);
  chooseFuelAndAmount(screen);
  EXPECT_EQ(screen->litresValue()->text(), QStringLiteral("45.871560 ل"));
  EXPECT_EQ(screen->payButton()->text(),
            orvo::tr(QStringLiteral("pos.gas_station.pay"), {{QStringLiteral("amount"), QStringLiteral("100.00")}}));
  saveScreenshot(QStringLiteral("pos_fuel/fuel_screen_ar"));
  ASSERT_NE(openCheckout(screen), nullptr);
  ORVO_WAIT_TRUE(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")) != nullptr);
  QTest::keyClicks(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")), QStringLiteral("5123-4567 89"));
  // Letters, blanks and dashes do not stay, nor a tenth digit.
  ORVO_WAIT_EQ(anywhere<QLineEdit>(QStringLiteral("gasPhoneField"))->text(), QStringLiteral("512345678"));
  // Nor one typed inside the full number: it pushes none of the others out.
  QLineEdit* phone = anywhere<QLineEdit>(QStringLiteral("gasPhoneField"));
  phone->setCursorPosition(3);
  QTest::keyClicks(phone, QStringLiteral("7"));
  EXPECT_EQ(phone->text(), QStringLiteral("512345678"));
  EXPECT_EQ(container().read(selectedPosCustomerProvider).value_or(MgmtCustomer{}).phone, QStringLiteral("0512345678"));
  saveScreenshot(QStringLiteral("pos_fuel/fuel_checkout_ar"));
  click(anywhere<QWidget>(QStringLiteral("posMobileCheckoutCancel")));
  ORVO_WAIT_TRUE(anywhere<QLineEdit>(QStringLiteral("gasPhoneField")) == nullptr);
  // Leaving the checkout without paying keeps the fuel line and the form.
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
  EXPECT_EQ(screen->amountField()->text(), QStringLiteral("100"));
}

// A fuel name longer than its card is cut with an ellipsis at the card's width, in either reading direction.
class FuelScreenLongName : public FuelScreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(FuelScreenLongName, IsCutWithAnEllipsisOnItsCard) {
  const QString language = QString::fromLatin1(GetParam());
  // Every fuel gets the same long name, so the first card shows it whatever the order.
  const QString english = QStringLiteral("Gasoline Premium Unleaded from the north pump island");
  const QString arabic = QStringLiteral("بنزين ممتاز خالٍ من الرصاص من جزيرة المضخات الشمالية");
  for (backend::Json& fuel : stationRecords("products")) {
    fuel["product_name"] = fuel["name_en"] = english.toStdString();
    fuel["name_ar"] = arabic.toStdString();
  }
  const QString name = language == QLatin1String("ar") ? arabic : english;
  PosGasStationScreen* screen = openFuelScreen(language, {400, 800});
  ASSERT_NE(screen, nullptr);
  // The first card once it shows this back end's name (a catalogue refresh may lay the cards out again).
  const auto firstName = [screen]() -> QLabel* {
    QWidget* card = screen->productGrid()->card(0);
    return card && card->isVisible() ? card->findChild<QLabel*>(QStringLiteral("fuelCardName")) : nullptr;
  };
  ORVO_WAIT_TRUE(firstName() && firstName()->toolTip().contains(name.left(12)));
  QWidget* card = screen->productGrid()->card(0);
  auto* label = qobject_cast<ElidedLabel*>(firstName());
  ASSERT_NE(label, nullptr) << "the name is not cut to the card";
  EXPECT_EQ(label->text(), name);
  EXPECT_LE(label->width(), card->width());
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->contentsRect().width());
  saveScreenshot(QStringLiteral("pos_fuel/fuel_long_name_") + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, FuelScreenLongName, ::testing::Values("en", "ar"));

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
  ORVO_WAIT_TRUE_FOR(container().read(posTransactionsProvider).filters.usesApiQuery(), 60000);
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

TEST_F(FuelScreen, ASplitPaymentReachesTheInvoiceWithTheTypedPhonesGuest) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  chooseFuelAndAmount(screen);
  PosMobileCheckoutSheet* sheet = openCheckout(screen);
  ASSERT_NE(sheet, nullptr);
  QTest::keyClicks(sheet->phoneField(), QStringLiteral("512345678"));
  ORVO_WAIT_TRUE(container().read(selectedPosCustomerProvider).has_value());
  PosTileButton* split = nullptr;
  ORVO_WAIT_TRUE((split = sheet->optionChip(PosMobilePaymentOption::kSplitKey)) != nullptr);
  click(split);
  ORVO_WAIT_EQ(sheet->chosenKey(), PosMobilePaymentOption::kSplitKey);
  click(sheet->confirmButton());
  QLineEdit* cash = nullptr;
  ORVO_WAIT_TRUE((cash = anywhere<QLineEdit>(QStringLiteral("splitCashField"))) != nullptr);
  QLineEdit* card = anywhere<QLineEdit>(QStringLiteral("splitCardField"));
  ASSERT_NE(card, nullptr);
  cash->setText(QStringLiteral("60.00"));
  card->setText(QStringLiteral("40.00"));
  const std::size_t from = backend().requests().size();
  click(anywhere<QWidget>(QStringLiteral("dialogPrimary")));
  // Success empties the form.
  ORVO_WAIT_TRUE_FOR(!screen->selectedProduct().has_value() && screen->amountField()->text().isEmpty(), 15000);
  const std::vector<backend::Json> bodies = invoiceBodies(from);
  ASSERT_EQ(bodies.size(), 1u);
  const backend::Json& body = bodies.front();
  ASSERT_TRUE(body.contains("payments")) << body.dump();
  ASSERT_EQ(body["payments"].size(), 2u) << body.dump();
  EXPECT_EQ(body["payments"][0].value("payment_method", std::string()), "cash");
  EXPECT_NEAR(body["payments"][0].value("amount", 0.0), 60.0, 0.001);
  EXPECT_NE(body["payments"][1].value("payment_method", std::string()), "cash");
  EXPECT_NEAR(body["payments"][1].value("amount", 0.0), 40.0, 0.001);
  // The guest goes as a consumer with the typed phone and no id (its placeholder name is sent blank).
  EXPECT_EQ(body["customer"].value("phone", std::string()), "0512345678") << body.dump();
  EXPECT_EQ(body["customer"].value("type", std::string()), "c") << body.dump();
  EXPECT_FALSE(body["customer"].contains("id")) << body.dump();
  ASSERT_EQ(body["items"].size(), 1u);
  EXPECT_NEAR(body["items"][0]["quantity"].get<double>(), 45.87, 0.01);
  // The station's issued invoice carries the guest.
  const backend::Json& issued = stationRecords("invoices").back();
  EXPECT_EQ(issued.value("customer_phone", std::string()), "0512345678") << issued.dump();
}

TEST_F(FuelScreen, TheTransactionsButtonOpensThePhoneInvoiceSheet) {
  PosGasStationScreen* screen = openFuelScreen();
  ASSERT_NE(screen, nullptr);
  click(screen->transactionsButton());
  ORVO_WAIT_TRUE(anywhere<QWidget>(QStringLiteral("posMobileTransactionsSheet")) != nullptr);
}

TEST_F(FuelScreen, AnEmptyStationOffersTheWayIntoProductManagement) {
  stationRecords("products") = backend::Json::array();
  PosGasStationScreen* screen = startOnFuelLayout(QStringLiteral("en"), {400, 800}, QStringLiteral("gas_station"));
  ASSERT_NE(screen, nullptr);
  ORVO_WAIT_TRUE_FOR(screen->emptyState()->isVisible(), 15000);
  // The attendant may open the back office: the link shows and opens product management.
  PosTileButton* link = screen->emptyState()->addProductLink();
  ORVO_WAIT_TRUE(link->isVisible());
  saveScreenshot(QStringLiteral("pos_fuel/fuel_empty_en"));
  click(link);
  ORVO_WAIT_TRUE_FOR(anywhere<QWidget>(QStringLiteral("managementScreen")) != nullptr, 15000);
}

TEST_F(FuelScreen, AtPhoneWidthTheTitleSharesTheHeaderWithTheSessionBlock) {
  PosGasStationScreen* screen = openFuelScreen(QStringLiteral("en"), {400, 800});
  ASSERT_NE(screen, nullptr);
  // The header's icons are drawn at full size: the menu's three bars span 16 of the icon's 24 units, at
  // 22 pixels about 14 pixels.
  const QImage menu = screen->menuButton()->grab().toImage();
  int left = menu.width();
  int right = -1;
  for (int y = 0; y < menu.height(); ++y) {
    for (int x = 0; x < menu.width(); ++x) {
      if (qRed(menu.pixel(x, y)) > 150) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  EXPECT_GE(right - left + 1, 13);
  expectTitleSharesTheHeader(screen);
  saveScreenshot(QStringLiteral("pos_fuel/fuel_screen_400_en"));
}

// Pictures of the screen and its checkout sheet for a person to look at, in both languages at phone and
// desktop sizes.
struct PictureCase {
  const char* language;
  int width;
};

class FuelPictures : public FuelScreen, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(FuelPictures, OfTheScreenAndItsCheckout) {
  const QString language = QString::fromLatin1(GetParam().language);
  const QString name = language + QLatin1Char('_') + QString::number(GetParam().width);
  PosGasStationScreen* screen = openFuelScreen(language, {GetParam().width, 800});
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->isRightToLeft(), language == QLatin1String("ar"));
  chooseFuelAndAmount(screen);
  saveScreenshot(QStringLiteral("pos_fuel/look_screen_") + name);
  PosMobileCheckoutSheet* sheet = openCheckout(screen);
  ASSERT_NE(sheet, nullptr);
  QTest::keyClicks(sheet->phoneField(), QStringLiteral("512345678"));
  ORVO_WAIT_TRUE(sheet->phoneSection()->showsLinkedHint());
  saveScreenshot(QStringLiteral("pos_fuel/look_checkout_") + name);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, FuelPictures,
                         ::testing::Values(PictureCase{"en", 400}, PictureCase{"ar", 400}, PictureCase{"en", 1280},
                                           PictureCase{"ar", 1280}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                           return std::string(info.param.language) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace orvo
