// Completing a sale against the local back end: the body the back end receives, what the cart and the
// sale's selections are afterwards, the drawer pulse, the receipt and the kitchen tickets on the fake
// printers, the invoice text message, a refused create and a double press.
#include <gtest/gtest.h>

#include "checkout_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/mgmt_customer.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/checkout/sale_attempts.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "platform/l10n/translation_loader.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "test_printers.h"

namespace orvo::test {
namespace {

using BJson = backend::Json;

const QByteArray kFirstDrawerPulse("\x1b\x70\x00\x19\x19", 5);

MgmtCustomer sara() {
  MgmtCustomer customer;
  customer.id = QStringLiteral("1");
  customer.code = QStringLiteral("CUST-1001");
  customer.name = QStringLiteral("سارة القحطاني");
  customer.nameAr = customer.name;
  customer.nameEn = QStringLiteral("Sara Al-Qahtani");
  customer.phone = QStringLiteral("0551234567");
  customer.country = QStringLiteral("SA");
  return customer;
}

PosWaiter sami() {
  PosWaiter waiter;
  waiter.id = QStringLiteral("3");
  waiter.name = QStringLiteral("Sami");
  return waiter;
}

class CheckoutSaleTest : public CheckoutFixture {
protected:
  // Terminal 1 of the demo branch is this device's, with a session open on it.
  qint64 openSession() {
    container().read(posOperationalStorageProvider)
        ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                      TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
    const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(1, 1, 200));
    runTask(container().notifier(posSessionProvider).applySession(opened));
    backend().clearRequests();
    return opened.numericId();
  }

  // Two teas and a cake, 10 percent off the cart, Sara with the text message chosen, Sami serving, a
  // table note.
  void ringUpTakeaway() {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(cake());
    cart().addProduct(tea());
    cart().addProduct(tea());
    cart().applyCartDiscount(true, 10);
    container().notifier(selectedPosCustomerProvider).setState(sara());
    container().notifier(selectedPosWaiterProvider).setState(sami());
    container().notifier(sendInvoiceSmsOnCheckoutProvider).setState(true);
    container().notifier(posCustomFieldValuesProvider).replaceAll({{1, QStringLiteral(" Window seat ")}});
  }

  // The report of the background printing of the sale stored as `invoiceId`, once it is published (none
  // after a generous wait).
  std::optional<PostSalePrintReport> waitForPrintReport(const QString& invoiceId) {
    const auto ofThisSale = [&] {
      const PostSalePrintReports reports = container().read(posCheckoutPrintReportProvider);
      return reports.latest && reports.latest->invoiceId == invoiceId ? reports.latest : std::nullopt;
    };
    (void)QTest::qWaitFor([&] { return ofThisSale().has_value(); }, 120000);
    return ofThisSale();
  }

  BJson lastCreateBody() {
    const auto posts = requestsTo(QStringLiteral("invoices"));
    EXPECT_FALSE(posts.empty());
    return posts.empty() ? BJson() : posts.back().json.value_or(BJson());
  }
};

TEST_F(CheckoutSaleTest, ACashSaleSendsTheInvoiceBodyAndClearsTheSale) {
  const qint64 sessionId = openSession();
  ringUpTakeaway();

  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 50}));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();

  // Key order as the body is built: the create body, then the payment map.
  const BJson golden = BJson::parse(QStringLiteral(R"({
    "type": "simplified-tax-invoice",
    "draft": false,
    "items": [
      {"id": 101, "product_no": "101", "product_name": "Tea", "quantity": 2, "price": "10", "discount": "10", "vat": "15"},
      {"id": 102, "product_no": "102", "product_name": "Cake", "quantity": 1, "price": "7.826087", "discount": "10", "vat": "15"}
    ],
    "order_type_id": 2,
    "cashier_session_id": %1,
    "pos_terminal_id": 1,
    "waiter_id": 3,
    "customer": {"id": 1, "type": "c", "name": "سارة القحطاني", "name_en": "Sara Al-Qahtani", "phone": "0551234567",
                 "country": "SA", "customer_no": "CUST-1001", "address": "SA", "send_sms": true},
    "custom_fields": [{"id": 1, "value": "Window seat"}],
    "payment_status": "close",
    "payment_method": "cash",
    "cash_paid": 50.0
  })").arg(sessionId).toStdString());
  EXPECT_EQ(lastCreateBody().dump(2), golden.dump(2));

  const QString id = *result.invoiceId;
  // The invoice named as Transactions lists it, never by the back end's id.
  EXPECT_EQ(result.toastText(), saleCompletedText(id));
  EXPECT_TRUE(result.toastText().contains(listedName(id))) << result.toastText().toStdString();
  EXPECT_FALSE(result.toastText().contains(QLatin1Char('#') + id)) << result.toastText().toStdString();
  EXPECT_EQ(result.customerPhone, "0551234567");
  EXPECT_EQ(result.customerCountry, "SA");

  // The sale is over on this till before anything printed.
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  EXPECT_EQ(container().read(selectedPosCustomerProvider), std::nullopt);
  EXPECT_EQ(container().read(selectedPosWaiterProvider), std::nullopt);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable, std::nullopt);
  EXPECT_FALSE(container().read(sendInvoiceSmsOnCheckoutProvider));
  EXPECT_TRUE(container().read(posCustomFieldValuesProvider).empty());
  EXPECT_TRUE(container().read(cartProvider).printKitchen);

  waitForBackgroundWork();
  // The drawer opens before the receipt prints, on the receipt printer.
  ORVO_WAIT_TRUE(counter_.jobs().size() >= 2);
  EXPECT_EQ(counter_.jobs().first(), kFirstDrawerPulse);
  EXPECT_GT(counter_.jobs().at(1).size(), 1000);

  // Each category's printer gets its own lines, under the invoice's IRN.
  const QMap<QString, QString> tickets = lastTicketsByPrinter();
  EXPECT_EQ(itemLines(tickets.value(QStringLiteral("ka"))), QStringList{QStringLiteral("2 x Tea")});
  EXPECT_EQ(itemLines(tickets.value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  EXPECT_EQ(parseKitchenSlipV2(tickets.value(QStringLiteral("ka")))->kot,
            QString::fromStdString(invoice(id)->value("irn", std::string())));
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1);
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1);
  saveEscPosPreview(kitchenA_.jobs().first(), 576, QStringLiteral("checkout-sale-kitchen-drinks"));
  saveEscPosPreview(counter_.jobs().at(1), 576, QStringLiteral("checkout-sale-receipt"));

  // The customer is texted once: the body asked the back end to, so no second request follows.
  ASSERT_NE(invoice(id), nullptr);
  EXPECT_EQ(invoice(id)->value("messages", BJson::array()).size(), 1u);
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices/") + id + QStringLiteral("/send-sms")).empty());

  // The sale leads the issued list and its cache, with its payment.
  const PosTransactionsState list = container().read(posTransactionsProvider);
  ASSERT_FALSE(list.invoices.isEmpty());
  EXPECT_EQ(list.invoices.first().id, id);
  EXPECT_EQ(list.invoices.first().raw.value("payment_status", std::string()), "close");
  const PostSalePrintReports reports = container().read(posCheckoutPrintReportProvider);
  ASSERT_TRUE(reports.latest);
  EXPECT_EQ(reports.latest->notPrintedMessage(), std::nullopt);
}

TEST_F(CheckoutSaleTest, PaymentMethodsAndSplitRowsGoInTheBackEndsForm) {
  struct Case {
    const char* name;
    QString method;
    CompleteSaleOptions options;
    BJson payment;  // the payment keys of the body
    bool drawer;
  };
  CompleteSaleOptions split;
  split.cashPaid = 0;
  split.payments = QList<orvo::Json>{orvo::Json{{"payment_method", "cash"}, {"amount", 10}},
                                    orvo::Json{{"payment_method", "card"}, {"amount", 9}}};
  CompleteSaleOptions open;
  open.paymentStatus = QStringLiteral("open");
  BJson splitPayment = BJson::object();
  splitPayment["payment_status"] = "close";
  splitPayment["payment_method"] = "mada";
  splitPayment["cash_paid"] = 0.0;
  splitPayment["payments"] = BJson::parse(R"([{"payment_method": "cash", "amount": 10}, {"payment_method": "debit", "amount": 9}])");
  const std::vector<Case> cases = {
      {"card is debit, no drawer", QStringLiteral("Card"), {}, BJson::parse(R"({"payment_status": "close", "payment_method": "debit"})"), false},
      {"cash padded", QStringLiteral(" Cash "), {}, BJson::parse(R"({"payment_status": "close", "payment_method": "cash"})"), true},
      {"split with a cash row opens the drawer", QStringLiteral("mada"), split, splitPayment, true},
      {"open sale keeps the drawer shut", QStringLiteral("cash"), open,
       BJson::parse(R"({"payment_status": "open", "payment_method": "cash"})"), false},
  };
  selectOrderType(QStringLiteral("2"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    counter_.clearJobs();
    // Five waters (10.00, no VAT) and a cake (9.00): 19.00.
    for (int i = 0; i < 5; ++i) cart().addProduct(water());
    cart().addProduct(cake());
    backend().clearRequests();
    const PosCheckoutResult result = runTask(checkout().completeSale(c.method, c.options));
    ASSERT_TRUE(result.success) << result.toastText().toStdString();
    BJson payment = BJson::object();
    const BJson body = lastCreateBody();
    for (const auto& [key, value] : body.items()) {
      if (key.rfind("payment", 0) == 0 || key == "cash_paid") payment[key] = value;
    }
    EXPECT_EQ(payment.dump(), c.payment.dump());
    waitForBackgroundWork();
    // The receipt, after the pulse when the drawer opens.
    ORVO_WAIT_EQ(counter_.jobs().size(), c.drawer ? 2 : 1);
    EXPECT_EQ(counter_.jobs().first() == kFirstDrawerPulse, c.drawer);
  }
}

TEST_F(CheckoutSaleTest, ANewTableOrderPrintsItsTicketsWithTheInvoiceReference) {
  selectOrderType(QStringLiteral("1"));
  container().notifier(posOrderTypesProvider).selectTable(table(QStringLiteral("3")));
  cart().addProduct(tea());
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("card")));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();
  EXPECT_EQ(lastCreateBody().value("tag_id", BJson()), BJson(3));
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable, std::nullopt);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, "1");

  waitForBackgroundWork();
  const QString ticket = lastTicketsByPrinter().value(QStringLiteral("ka"));
  EXPECT_EQ(itemLines(ticket), QStringList{QStringLiteral("1 x Tea")});
  EXPECT_EQ(parseKitchenSlipV2(ticket)->kot, QString::fromStdString(invoice(*result.invoiceId)->value("ref", std::string())));
  EXPECT_EQ(parseKitchenSlipV2(ticket)->table, "Table No : Table 3");
}

// The program can end (and a test can finish) while a sale still prints: the background work ends on its
// own, without touching a service that is gone. Under valgrind or a sanitizer this also shows that nothing
// freed is read.
TEST_F(CheckoutSaleTest, PrintingStillUnderWayWhenTheProgramEndsFinishesQuietly) {
  openSession();
  ringUpTakeaway();
  counter_.setAnswer(tools::FakeThermalPrinter::Answer::late, std::chrono::milliseconds(400));

  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 50}));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();
  const std::weak_ptr<PosCheckoutService> service = container().read(posCheckoutProvider);
  ASSERT_GT(service.lock()->backgroundJobCount(), 0) << "the sale answers before its printing ends";

  dropContainer();
  ORVO_WAIT_TRUE_FOR(service.expired(), 30000);
}

TEST_F(CheckoutSaleTest, ASaleTheBackEndRefusesLeavesTheOrderAsItWas) {
  ringUpTakeaway();
  container().notifier(posOrderTypesProvider).selectTable(table(QStringLiteral("5")));
  const CartState before = container().read(cartProvider);
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), 422);

  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(result.success);
  EXPECT_FALSE(result.message.value_or(QString()).isEmpty());
  EXPECT_EQ(result.invoiceId, std::nullopt);
  EXPECT_EQ(container().read(cartProvider), before);
  EXPECT_EQ(container().read(selectedPosCustomerProvider), sara());
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable->id, "5");
  EXPECT_TRUE(container().read(sendInvoiceSmsOnCheckoutProvider));
  EXPECT_EQ(checkout().backgroundJobCount(), 0);
  EXPECT_TRUE(counter_.jobs().isEmpty());
  EXPECT_TRUE(kitchenA_.jobs().isEmpty());

  // A bare refusal does not say for certain that nothing was stored, and this till has not heard the back
  // end keep keys yet: the next press asks the cashier first; once they say it is not in Transactions, the
  // sale goes through.
  const std::optional<SaleInFlight> open = checkout().saleInFlight();
  ASSERT_TRUE(open.has_value());
  const PosCheckoutResult asked = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_TRUE(asked.asksAboutEarlierSale);
  // Every invoice from the sale's start (less the margin for the back end's clock) on was read.
  const QDateTime since = open->startedAt.toUTC().addSecs(
      -std::chrono::duration_cast<std::chrono::seconds>(kSaleLookupMargin).count());
  EXPECT_EQ(asked.message, tr(QStringLiteral("pos.checkout.in_flight.unclear_none"),
                              {{QStringLiteral("since"), saleLookedSinceText(since)}}));
  const SaleInFlightRecovery unclear = runTask(checkout().recoverSaleInFlight());
  ASSERT_TRUE(unclear.sale.has_value());
  runTask(checkout().decideSale(*unclear.sale, SaleDecision::notStored));
  EXPECT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
}

TEST_F(CheckoutSaleTest, ASecondPressWhileTheSaleRunsSendsNothing) {
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(tea());
  backend().setDelay("POST", branchResourcePath(QStringLiteral("invoices")), 300);

  auto first = checkout().completeSale(QStringLiteral("cash"));
  EXPECT_TRUE(checkout().isBusy());
  const PosCheckoutResult second = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(second.success);
  EXPECT_EQ(second.message, tr(QStringLiteral("pos.checkout.busy")));
  const PosCheckoutResult done = runTask(std::move(first));
  EXPECT_TRUE(done.success);
  EXPECT_FALSE(checkout().isBusy());
  int creates = 0;
  for (const auto& request : requestsTo(QStringLiteral("invoices"))) creates += request.method == "POST" ? 1 : 0;
  EXPECT_EQ(creates, 1);
}

TEST_F(CheckoutSaleTest, TheCashierHearsWhatDidNotPrint) {
  struct Case {
    const char* name;
    bool receiptPrinterWorks;
    bool kitchenPrintersSaved;
    std::optional<QString> message;  // with %1 for the invoice as Transactions lists it
  };
  const std::vector<Case> cases = {
      {"all printed", true, true, std::nullopt},
      {"receipt printer off", false, true, QStringLiteral("Sale %1 completed, but the receipt did not print.")},
      {"no kitchen printer, receipt printer off", false, false,
       QStringLiteral("Sale %1 completed, but neither the receipt nor the kitchen ticket printed.")},
  };
  selectOrderType(QStringLiteral("2"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saveReceiptPrinters({c.receiptPrinterWorks ? counterPrinter_ : tcpPrinter(QStringLiteral("counter"), closedPort())});
    saveKitchenPrinters(c.kitchenPrintersSaved ? QList<SavedPrinterDevice>{printerA_, printerB_} : QList<SavedPrinterDevice>{});
    cart().addProduct(tea());
    const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("card")));
    ASSERT_TRUE(result.success);
    ASSERT_TRUE(result.invoiceId.has_value());
    // The report of this sale, whatever came before it and however long its printing took to fail.
    const std::optional<PostSalePrintReport> report = waitForPrintReport(*result.invoiceId);
    ASSERT_TRUE(report.has_value()) << "no report of sale " << result.invoiceId->toStdString();
    EXPECT_EQ(report->notPrintedMessage(),
              c.message ? std::optional<QString>(c.message->arg(namedAsListed(*result.invoiceId))) : std::nullopt);
  }
}

// A receipt whose template is refused (too large to lay out) says why after the sale, not only that it did
// not print.
TEST_F(CheckoutSaleTest, AReceiptTemplateTooLargeToPrintSaysWhy) {
  selectOrderType(QStringLiteral("2"));
  saveReceiptPrinters({counterPrinter_});
  saveKitchenPrinters({printerA_, printerB_});
  std::string heavy = "<html><body><p>Receipt</p>";
  for (int i = 0; i < 2000; ++i) heavy += "<table><tr><td>Item</td><td>1.00</td></tr></table>\n";
  heavy += "</body></html>";
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}/print-json"),
                     backend::HttpResponse::json(backend::Json{{"html", heavy}}));
  cart().addProduct(tea());
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("card")));
  ASSERT_TRUE(result.success);
  ASSERT_TRUE(result.invoiceId.has_value());
  const std::optional<PostSalePrintReport> published = waitForPrintReport(*result.invoiceId);
  ASSERT_TRUE(published.has_value()) << "no report of sale " << result.invoiceId->toStdString();
  const PostSalePrintReport report = *published;
  const QString reason = tr(QStringLiteral("settings.print.refusal.too_large_to_print"));
  ASSERT_NE(reason, QStringLiteral("settings.print.refusal.too_large_to_print"));
  EXPECT_EQ(report.receiptReason, std::optional<QString>(reason));
  EXPECT_EQ(report.notPrintedMessage(),
            QStringLiteral("Sale %1 completed, but the receipt did not print. ").arg(namedAsListed(*result.invoiceId)) + reason);
}

TEST_F(CheckoutSaleTest, WithoutTheSmsOnTheInvoiceTheSaleTextsTheCustomerItself) {
  // A guest known only by name gets no customer block, so nothing could be texted with the invoice; the
  // separate request is made and answers that there is no phone (only the debug console hears it).
  selectOrderType(QStringLiteral("2"));
  MgmtCustomer guest;
  guest.name = QStringLiteral("Walk-in");
  container().notifier(selectedPosCustomerProvider).setState(guest);
  container().notifier(sendInvoiceSmsOnCheckoutProvider).setState(true);
  cart().addProduct(water());
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(result.success);
  EXPECT_FALSE(lastCreateBody().contains("customer"));
  waitForBackgroundWork();
  EXPECT_EQ(invoice(*result.invoiceId)->value("messages", BJson::array()).size(), 0u);
}

}  // namespace
}  // namespace orvo::test
