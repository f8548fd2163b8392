// A sale whose answer never came, against the local back end: the back end stores the sale and then holds
// its answer past the client's time limit or drops the connection (or never stores it). The second press
// and the next start of the program find out what became of it; the sale is never stored twice.
#include <gtest/gtest.h>

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>

#include "backend/routes/invoice_answer_faults.h"
#include "checkout_fixture.h"
#include "confirm_only_dialogs.h"
#include "core/config/api_config.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/checkout/sale_attempts.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/checkout/invoice_list_pages.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_session_close_blockers.h"
#include "core/printing/service/pos_print_service.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using backend::LostInvoiceAnswer;

constexpr int kHeldAnswerMs = 30000;  // far past the client's limit below

// The selling screen as the start-up offer sees it: what it was told, in order.
class RecordingView final : public PosViewContext {
public:
  bool isMounted() const override { return true; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString& message, PosNotificationKind kind) override { shown.append({message, kind}); }

  QList<std::pair<QString, PosNotificationKind>> shown;
};

// The cashier answers the confirm question with `answer`; every other dialog is dismissed.
class ScriptedDialogs final : public ConfirmOnlyDialogs {
public:
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest request) override {
    asked.append(request);
    if (decide) co_return decide(request);
    if (!answers.isEmpty()) co_return answers.takeFirst();
    co_return answer;
  }

  bool answer = true;
  QList<bool> answers;  // answered first, in order; then `answer`
  std::function<bool(const PosConfirmRequest&)> decide;  // when set, answers every question
  QList<PosConfirmRequest> asked;
};

// The way from the invoices client to the back end: it can lead the sale's create to a port where nothing
// listens (the connection is refused, nothing leaves), and it can lose the idempotency key on the way (a
// back end that ignores the header).
class SaleRoute final : public net::RequestInterceptor {
public:
  void onRequest(net::HttpRequest& request) override {
    if (dropKeys) request.headers.remove(QStringLiteral("Idempotency-Key"));
    if (deadPort && request.method == QLatin1String("POST") && request.url.path().endsWith(QLatin1String("/invoices"))) {
      request.url.setPort(*deadPort);
    }
    if (closedForAll) request.url.setPort(*closedForAll);
  }

  std::optional<quint16> deadPort;
  // Every request goes to this port, where nothing listens (the back end's port closed).
  std::optional<quint16> closedForAll;
  bool dropKeys = false;
};

// A port on this machine where nothing listens.
quint16 closedPort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

class CheckoutSaleInFlightTest : public CheckoutFixture {
protected:
  void SetUp() override {
    // Far below the held answers' time, and far above what a loaded machine takes to answer.
    invoiceAnswerLimit_ = 8000ms;
    invoiceInterceptors_.push_back(route_);
    extraOverrides_.push_back(posCheckoutDialogsProvider.overrideWithValue(std::shared_ptr<PosCheckoutDialogs>(dialogs_)));
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    // In the catalogue, so that lines read back from an invoice find their kitchen printers.
    runTask(container().read(posCatalogRepositoryProvider)->upsertProducts(kScopeA, {tea(), cake(), water()}));
  }

  // A takeaway of a tea and a cake, with the receipt and the kitchen tickets on.
  void ringUpTakeaway() {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(tea());
    cart().addProduct(cake());
  }

  // The same order saved first as a draft (its unpaid bill printed): the sale issues the draft.
  void ringUpParkedTakeaway(QString& draftId) {
    ringUpTakeaway();
    ASSERT_TRUE(runTask(checkout().printUnpaidBill()).success);
    ORVO_WAIT_EQ(counter_.jobs().size(), 1);
    counter_.clearJobs();
    backend().clearRequests();
    draftId = container().read(posOrderTypesProvider).draftInvoiceId.value_or(QString());
    ASSERT_FALSE(draftId.isEmpty());
  }

  // A takeaway, parked as a draft first or not.
  void ringUp(bool parked, QString& draftId) {
    if (parked) {
      ringUpParkedTakeaway(draftId);
    } else {
      ringUpTakeaway();
    }
  }

  void loseNextAnswer(const char* action, LostInvoiceAnswer mode) {
    backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"), QString::fromLatin1(action),
                                   mode, kHeldAnswerMs);
  }

  int issuedInvoices() {
    int count = 0;
    for (const backend::Json& row : invoices()) {
      if (row.value("draft", false) == false) ++count;
    }
    return count;
  }

  QString newestInvoiceId() { return QString::number(invoices().back().value("id", qint64(0))); }
  int kitchenJobs() { return static_cast<int>(kitchenA_.jobs().size() + kitchenB_.jobs().size()); }
  std::optional<QString> lastInvoice() { return container().read(lastInvoiceStorageProvider)->read(); }

  // A takeaway of one tea, the order a till rings up again and again.
  void ringUpOneTea() {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(tea());
  }

  // One tea sold and its printing done; the invoice id.
  QString sellOneTea() {
    ringUpOneTea();
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_TRUE(sold.success) << sold.toastText().toStdString();
    waitForBackgroundWork();
    return sold.invoiceId.value_or(QString());
  }


  // How often the receipt of the invoice was printed (its print data read).
  size_t receiptsOf(const QString& invoiceId) {
    return requestsTo(QStringLiteral("invoices/") + invoiceId + QStringLiteral("/print-json")).size();
  }

  // An identical sale stored just after the newest one (another till's, of the same order).
  QString storeTwinOfNewest() {
    backend::Json twin = invoices().back();
    const qint64 id = twin.value("id", qint64(0)) + 1;
    twin["id"] = id;
    // Numbered by the back end as any invoice.
    twin["irn"] = std::to_string(id);
    twin["ref"] = "R" + std::to_string(id);
    invoices().push_back(twin);
    return QString::number(id);
  }

  // Other tills of the branch store `count` sales after the newest invoice, on the back end's clock.
  void storeOtherTillsSales(int count) {
    const backend::Json newest = invoices().back();
    qint64 id = newest.value("id", qint64(0));
    for (int i = 0; i < count; ++i) {
      backend::Json other = newest;
      other["id"] = ++id;
      other["user_id"] = 77;
      other["pos_terminal_id"] = 5;
      other["created_at"] = backend().now().toString(Qt::ISODate).toStdString();
      invoices().push_back(other);
    }
  }

  // The program starts again and the selling screen tells the cashier what became of the last sale; the
  // cashier agrees to what is offered when `agree` is set.
  std::shared_ptr<RecordingView> startAgainAndOffer(bool agree) {
    restartProgram();
    counter_.clearJobs();
    backend().clearRequests();
    dialogs_->asked.clear();
    dialogs_->answer = agree;
    auto view = std::make_shared<RecordingView>();
    runTask(offerSaleInFlightOutcome(view, &container()));
    return view;
  }

  // The till has heard this back end name keys back (as after any keyed answer): a lost sale is asked about
  // by sending it again under its key.
  void hearKeys() { container().read(saleInFlightStoreProvider)->rememberKeysHeard(saleScope(), true); }

  // The cashier, having checked Transactions, says what became of the sale the till could not tell.
  void cashierSays(SaleDecision decision) {
    const SaleInFlightRecovery asked = runTask(checkout().recoverSaleInFlight());
    ASSERT_EQ(asked.outcome, SaleInFlightRecovery::Outcome::unclear);
    ASSERT_TRUE(asked.sale.has_value());
    runTask(checkout().decideSale(*asked.sale, decision));
  }

  // Where this till's sales belong: the local back end, company 1, branch 1.
  static SaleScope saleScope() { return SaleScope{ApiConfig::baseUrl(), QStringLiteral("1"), QStringLiteral("1")}; }

  // The signed-in user's record of the sale in flight, changed by `change`.
  void changeRecord(const std::function<void(SaleInFlight&)>& change) {
    const std::shared_ptr<SaleInFlightStore> store = container().read(saleInFlightStoreProvider);
    const QList<SaleInFlight> records = store->readBranch(saleScope());
    ASSERT_EQ(records.size(), 1);
    SaleInFlight record = records.front();
    change(record);
    store->write(record);
  }

  // The idempotency keys the creates since the last clear carried, in order.
  QList<QByteArray> createKeys() {
    QList<QByteArray> keys;
    for (const auto& request : creates()) keys << request.header("Idempotency-Key");
    return keys;
  }

  // The branch's invoices stored so far were stored `minutes` earlier: outside the time a lookup reads back
  // (the sale's start less the margin for a back end's clock), as an earlier case's sales would be on a
  // till that sells through the day.
  void ageInvoices(int minutes) {
    for (backend::Json& row : invoices()) {
      const QDateTime at = QDateTime::fromString(QString::fromStdString(row.value("created_at", std::string())), Qt::ISODate);
      if (at.isValid()) row["created_at"] = at.addSecs(-60 * minutes).toString(Qt::ISODate).toStdString();
    }
  }

  // A text of a lookup that read every invoice of the branch from the open sale's start (less the margin
  // for a back end's clock) on and found none that fits it.
  QString noneSinceText(const char* key) {
    const std::optional<SaleInFlight> sale = checkout().saleInFlight();
    const QDateTime since =
        sale ? sale->startedAt.toUTC().addSecs(-std::chrono::duration_cast<std::chrono::seconds>(kSaleLookupMargin).count())
             : QDateTime();
    return tr(QString::fromLatin1(key), {{QStringLiteral("since"), saleLookedSinceText(since)}});
  }

  // The press found the earlier sale's invoice among the branch's: the cashier is asked about it, and
  // nothing is sent (a resend under a key the back end may have forgotten would store it twice).
  void expectAskedAbout(const PosCheckoutResult& result, const QString& invoice) {
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.asksAboutEarlierSale) << result.toastText().toStdString();
    EXPECT_TRUE(result.message.value_or(QString()).contains(listedName(invoice))) << result.toastText().toStdString();
  }

  // The cashier found the sale in Transactions as the invoice `stored`: they say so, pick it among those
  // named, and do not print its receipt now.
  void cashierFinds(const QString& stored) {
    dialogs_->decide = [this, stored](const PosConfirmRequest& request) {
      if (request.confirmLabel == tr(QStringLiteral("pos.checkout.in_flight.unclear_stored"))) return true;
      if (request.confirmLabel == tr(QStringLiteral("pos.checkout.in_flight.unclear_pick"))) {
        return request.message.contains(listedName(stored));
      }
      return false;
    };
  }

  std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
  std::shared_ptr<SaleRoute> route_ = std::make_shared<SaleRoute>();
};

TEST_F(CheckoutSaleInFlightTest, ASecondPressAfterALostAnswerFinishesTheStoredSaleInsteadOfStoringItAgain) {
  struct Case {
    const char* name;
    bool draft;  // the order continues a draft: the sale updates and issues it
    LostInvoiceAnswer mode;
  };
  const std::vector<Case> cases = {
      {"new invoice, answer held past the limit", false, LostInvoiceAnswer::hold},
      {"new invoice, connection dropped", false, LostInvoiceAnswer::drop},
      {"continued draft, answer held past the limit", true, LostInvoiceAnswer::hold},
      {"continued draft, connection dropped", true, LostInvoiceAnswer::drop},
  };
  hearKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    counter_.clearJobs();
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    const int issuedBefore = issuedInvoices();
    QString draftId;
    ringUp(c.draft, draftId);
    ASSERT_FALSE(HasFatalFailure());
    backend().clearRequests();
    loseNextAnswer(c.draft ? "issue" : "create", c.mode);

    const PosCheckoutResult first = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 50}));
    ASSERT_FALSE(first.success);
    EXPECT_EQ(container().read(cartProvider).lines.size(), 2) << "the cart stays while the answer is unknown";
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "the back end stored the sale";
    const QString stored = c.draft ? draftId : newestInvoiceId();

    const PosCheckoutResult second = runTask(checkout().completeSale(QStringLiteral("cash"), {.cashPaid = 50}));
    if (!c.draft) {
      // A new invoice: the stored sale is found among the branch's invoices. A candidate is the cashier's to
      // check; the lost request is not sent again, and the cashier, finding it in Transactions, closes it.
      expectAskedAbout(second, stored);
      EXPECT_EQ(createKeys().size(), 1) << "sent again on a key the back end may no longer hold";
      cashierSays(SaleDecision::stored);
      EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
      EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
      waitForBackgroundWork();
      // The drawer pulse; no receipt without the invoice's number; the kitchen once.
      ORVO_WAIT_EQ(counter_.jobs().size(), 1);
      EXPECT_EQ(counter_.jobs().front().size(), 5);
      ORVO_WAIT_EQ(kitchenJobs(), 2);
      EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
      EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
      continue;
    }
    // A continued draft: the back end's read shows it issued, and the issue sent again under its key names
    // what it stored.
    ASSERT_TRUE(second.success) << second.toastText().toStdString();
    EXPECT_EQ(second.invoiceId, stored);
    EXPECT_EQ(second.message,
              tr(QStringLiteral("pos.checkout.in_flight.completed_earlier"), {{QStringLiteral("invoice"), namedAsListed(stored)}}) +
                  QStringLiteral(" Printing…"));
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
    EXPECT_EQ(requestsTo(QStringLiteral("invoices/") + draftId).size(), 2u) << "an update by the first press, a read by the second";
    const auto issues = requestsTo(QStringLiteral("invoices/") + draftId + QStringLiteral("/issue"));
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].header("Idempotency-Key"), issues[1].header("Idempotency-Key"));
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    EXPECT_EQ(lastInvoice(), stored);
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
    // The drawer pulse, then the receipt.
    ORVO_WAIT_EQ(counter_.jobs().size(), 2);
    EXPECT_EQ(counter_.jobs().front().size(), 5);
    ORVO_WAIT_EQ(kitchenJobs(), 2);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  }
}

TEST_F(CheckoutSaleInFlightTest, ASaleTheBackEndNeverStoredIsSentAgainOnlyAfterTheBackEndWasAsked) {
  const int issuedBefore = issuedInvoices();
  ringUpTakeaway();
  // A server error stores nothing here, but says nothing of it: the sale stays in flight.
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                     backend::Json{{"message", "Server Error"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  ASSERT_TRUE(checkout().saleInFlight().has_value());
  EXPECT_EQ(issuedInvoices(), issuedBefore);

  // The back end cannot be asked: nothing is sent.
  backend().failNext("GET", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500);
  backend().clearRequests();
  EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))),
            PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.check_failed"))));
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices")).size() == 1u &&
              requestsTo(QStringLiteral("invoices")).front().method == "GET");
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2);

  // Asked: no invoice is the sale, but without keys that does not say it was never stored: the cashier is
  // asked, and nothing is sent.
  backend().clearRequests();
  PosCheckoutResult asked = PosCheckoutResult::failure(noneSinceText("pos.checkout.in_flight.unclear_none"));
  asked.asksAboutEarlierSale = true;
  EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))), asked);
  EXPECT_TRUE(creates().empty());
  EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))), asked) << "asked until the cashier says";
  // The cashier checked Transactions: it is not there. Pressed again, it is sent.
  cashierSays(SaleDecision::notStored);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2) << "the order stays where it is";
  const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
  EXPECT_EQ(sold.message, saleCompletedText(*sold.invoiceId));
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);

  // A create the back end refused in its own words (its key named back) is answered: nothing is kept of it.
  cart().addProduct(tea());
  backend().refuseNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 422,
                       backend::Json{{"message", "The given data was invalid."}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
}

TEST_F(CheckoutSaleInFlightTest, AfterARestartASaleThatWentThroughIsNamedAndItsPrintsOffered) {
  struct Case {
    const char* name;
    bool draft;
  };
  const int issuedBefore = issuedInvoices();
  hearKeys();
  for (const Case& c : {Case{"new invoice", false}, Case{"continued draft", true}}) {
    SCOPED_TRACE(c.name);
    counter_.clearJobs();
    QString draftId;
    ringUp(c.draft, draftId);
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<QString> before = lastInvoice();
    loseNextAnswer(c.draft ? "issue" : "create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = c.draft ? draftId : newestInvoiceId();

    restartProgram();
    counter_.clearJobs();
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    backend().clearRequests();
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    EXPECT_EQ(lastInvoice(), before);

    const SaleInFlightRecovery recovered = runTask(checkout().recoverSaleInFlight());
    if (!c.draft) {
      // A new invoice is found among the branch's invoices: a candidate, named for the cashier, and nothing
      // sent. Found in Transactions, its order is closed and the kitchen and the drawer get what it owed.
      ASSERT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::unclear);
      ASSERT_EQ(recovered.candidates.size(), 1);
      EXPECT_EQ(recovered.candidates.front().id, stored);
      for (const auto& request : backend().requests()) EXPECT_EQ(request.method, "GET") << "sent again on a guess";
      ASSERT_TRUE(recovered.sale.has_value());
      EXPECT_EQ(runTask(checkout().decideSale(*recovered.sale, SaleDecision::stored)).outcome,
                SaleInFlightRecovery::Outcome::completed);
      EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
      waitForBackgroundWork();
      ORVO_WAIT_EQ(kitchenJobs(), 2);
      EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
      EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
      ORVO_WAIT_EQ(counter_.jobs().size(), 1);
      EXPECT_EQ(counter_.jobs().front().size(), 5) << "the drawer pulse only";
      EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
      EXPECT_EQ(runTask(checkout().recoverSaleInFlight()).outcome, SaleInFlightRecovery::Outcome::none);
      continue;
    }
    // A continued draft: read back issued, and named by its issue sent again under its key.
    ASSERT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::completed);
    EXPECT_EQ(recovered.invoiceId, stored);
    EXPECT_EQ(lastInvoice(), stored) << "Last order names the sale";
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    // Asked by the lost request sent again under its key: the back end answered what it kept, and stored
    // nothing more.
    for (const auto& request : backend().requests()) {
      if (request.method == "POST") {
        EXPECT_FALSE(request.header("Idempotency-Key").isEmpty()) << request.path.toStdString();
      }
    }
    // The kitchen gets the order and the drawer opens as the cash sale asked, without waiting; the receipt
    // waits for the cashier.
    waitForBackgroundWork();
    ORVO_WAIT_EQ(kitchenJobs(), 2);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
    ORVO_WAIT_EQ(counter_.jobs().size(), 1);
    EXPECT_EQ(counter_.jobs().front().size(), 5) << "the drawer pulse only";
    EXPECT_EQ(receiptsOf(stored), 0u);

    const PosCheckoutResult printed = runTask(checkout().printRecoveredSale(recovered));
    EXPECT_EQ(printed, PosCheckoutResult::ok(tr(QStringLiteral("pos.checkout.in_flight.printed"),
                                                {{QStringLiteral("invoice"), namedAsListed(stored)}})));
    ORVO_WAIT_EQ(counter_.jobs().size(), 2);
    EXPECT_EQ(kitchenJobs(), 2) << "the kitchen ticket once";
    EXPECT_EQ(issuedInvoices(), issuedBefore + 2) << "the new invoice's sale, then the draft's";

    // Nothing is left to recover.
    EXPECT_EQ(runTask(checkout().recoverSaleInFlight()).outcome, SaleInFlightRecovery::Outcome::none);
  }
}

TEST_F(CheckoutSaleInFlightTest, AfterARestartASaleThatNeverReachedTheBackEndIsBackInAnOrderTab) {
  const int issuedBefore = issuedInvoices();
  ringUpTakeaway();
  cart().setPrintInvoice(false);
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);

  restartProgram();
  backend().clearRequests();
  // No invoice is the sale; the till cannot tell it was never stored, so the cashier, having checked
  // Transactions, says it is not there.
  const SaleInFlightRecovery recovered = runTask(checkout().recoverSaleInFlight());
  EXPECT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::unclear);
  EXPECT_TRUE(recovered.looked);
  EXPECT_TRUE(recovered.candidates.isEmpty());
  ASSERT_TRUE(recovered.sale.has_value());
  const SaleInFlightRecovery putBack = runTask(checkout().decideSale(*recovered.sale, SaleDecision::notStored));
  EXPECT_EQ(putBack.outcome, SaleInFlightRecovery::Outcome::notCompleted);
  EXPECT_TRUE(putBack.orderRestored);
  EXPECT_EQ(issuedInvoices(), issuedBefore);
  for (const auto& request : backend().requests()) EXPECT_EQ(request.method, "GET") << "never sent again unasked";

  const CartState restored = container().read(cartProvider);
  ASSERT_EQ(restored.lines.size(), 2);
  QStringList products;
  for (const CartLine& line : restored.lines) products << line.product.name + QStringLiteral(" x") + QString::number(line.quantity);
  products.sort();
  EXPECT_EQ(products, (QStringList{QStringLiteral("Cake x1"), QStringLiteral("Tea x1")}));
  EXPECT_NEAR(restored.total(), 20.5, 0.005);
  EXPECT_FALSE(restored.printInvoice);
  EXPECT_TRUE(restored.printKitchen);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, QStringLiteral("2"));
  EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), 1);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);

  // Paid again on the cashier's word, it is stored once.
  ASSERT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
}

// The selling screen is built again in the same run (the language changed, say) while the order of a sale
// whose answer never came is still in the cart: its start settles the sale under its key and closes that
// very order in the cart, so it is neither put in a second tab nor stored twice.
TEST_F(CheckoutSaleInFlightTest, AScreenBuiltAgainClosesAnOrderStillInTheCartOnceItsSaleIsStored) {
  struct Case {
    const char* name;
    bool stored;  // the back end stored the sale before its answer was lost
  };
  hearKeys();
  for (const Case& c : {Case{"stored, answer dropped", true}, Case{"refused by an overloaded back end", false}}) {
    SCOPED_TRACE(c.name);
    // The earlier case's sale is long past: it does not fit this one.
    ageInvoices(30);
    const int issuedBefore = issuedInvoices();
    ringUpTakeaway();
    cart().setPrintInvoice(false);
    if (c.stored) {
      loseNextAnswer("create", LostInvoiceAnswer::drop);
    } else {
      backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503);
    }
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    ASSERT_NE(checkout().saleInFlight(), std::nullopt);
    const int tabsBefore = static_cast<int>(container().read(posOrderTabsProvider).tabs.size());

    dialogs_->asked.clear();
    dialogs_->answer = false;
    // Stored, it is found among the branch's invoices and the cashier is asked: it is in Transactions (the
    // green answer), and the receipt of the one invoice named is offered. Refused, none fits and it is sent
    // again under its key: stored now, once.
    if (c.stored) dialogs_->answers = {true};
    auto view = std::make_shared<RecordingView>();
    runTask(offerSaleInFlightOutcome(view, &container()));
    if (c.stored) {
      ASSERT_EQ(dialogs_->asked.size(), 2);
      EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.unclear_title")));
      EXPECT_EQ(dialogs_->asked[0].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_stored")));
      EXPECT_EQ(dialogs_->asked[1].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.print_receipt")));
    } else {
      ASSERT_EQ(dialogs_->asked.size(), 1);
      EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.completed_title")));
    }
    EXPECT_EQ(container().read(posOrderTabsProvider).tabs.size(), tabsBefore);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "its order is closed";
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))), PosCheckoutResult::failure(QStringLiteral("Add products first.")));
  }
}

TEST_F(CheckoutSaleInFlightTest, ASaleThatCouldNotBeLookedUpIsAskedAboutBeforeTheNextSale) {
  const int issuedBefore = issuedInvoices();
  ringUpTakeaway();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const QString stored = newestInvoiceId();

  restartProgram();
  backend().failNext("GET", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500);
  const SaleInFlightRecovery recovered = runTask(checkout().recoverSaleInFlight());
  EXPECT_EQ(recovered.outcome, SaleInFlightRecovery::Outcome::unknown);
  ASSERT_TRUE(checkout().saleInFlight().has_value());

  // The cashier rings up another order: without keys the earlier sale is only a candidate, shown to the
  // cashier; nothing of this cart is sent.
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(water());
  backend().clearRequests();
  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.asksAboutEarlierSale);
  EXPECT_TRUE(result.message.value_or(QString()).contains(listedName(stored))) << result.toastText().toStdString();
  EXPECT_FALSE(result.message.value_or(QString()).contains(QStringLiteral("went through")));
  EXPECT_TRUE(creates().empty());
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);

  // The cashier found it in Transactions: it is closed, and this cart is a sale of its own.
  cashierSays(SaleDecision::stored);
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "another order, left alone";
  ASSERT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 2);
}

TEST_F(CheckoutSaleInFlightTest, TheSellingScreenTellsTheCashierWhatBecameOfTheLastSale) {
  // A server error before anything was stored; none of the branch's invoices fits it, so it goes again under
  // its key and is stored now: named, with its receipt offered; printed once the cashier agrees.
  hearKeys();
  ringUpTakeaway();
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                     backend::Json{{"message", "Server Error"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  restartProgram();
  counter_.clearJobs();
  const auto view = std::make_shared<RecordingView>();
  runTask(offerSaleInFlightOutcome(view, &container()));
  const QString stored = newestInvoiceId();
  const QVariantMap named{{QStringLiteral("invoice"), namedAsListed(stored)}};
  ASSERT_EQ(dialogs_->asked.size(), 1);
  EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.completed_title")));
  EXPECT_EQ(dialogs_->asked[0].message, tr(QStringLiteral("pos.checkout.in_flight.completed_now_message"), named));
  EXPECT_EQ(dialogs_->asked[0].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.print_receipt")));
  ASSERT_EQ(view->shown.size(), 1);
  EXPECT_EQ(view->shown[0], std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.printed"), named),
                                           PosNotificationKind::success));
  // The drawer pulse, then the receipt.
  ORVO_WAIT_EQ(counter_.jobs().size(), 2);

  // A back end that does not keep keys: a sale refused with a 503 may have been stored for all the till
  // knows. Not found among the invoices since, the cashier is asked; not in Transactions, it is put back.
  container().read(saleInFlightStoreProvider)->rememberKeysHeard(saleScope(), false);
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(water());
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  restartProgram();
  container().read(saleInFlightStoreProvider)->rememberKeysHeard(saleScope(), false);
  const QString noneSince = noneSinceText("pos.checkout.in_flight.unclear_none_message");
  const auto later = std::make_shared<RecordingView>();
  dialogs_->answers = {false, true};  // not in Transactions; put back
  runTask(offerSaleInFlightOutcome(later, &container()));
  ASSERT_EQ(dialogs_->asked.size(), 3);
  EXPECT_EQ(dialogs_->asked[1].message, noneSince);
  EXPECT_EQ(dialogs_->asked[2].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_restore")));
  ASSERT_EQ(later->shown.size(), 1);
  EXPECT_EQ(later->shown[0], std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.put_back")),
                                            PosNotificationKind::warning));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1);

  // Nothing in flight: nothing to say.
  const auto quiet = std::make_shared<RecordingView>();
  runTask(offerSaleInFlightOutcome(quiet, &container()));
  EXPECT_TRUE(quiet->shown.isEmpty());
  EXPECT_EQ(dialogs_->asked.size(), 3);
}

TEST_F(CheckoutSaleInFlightTest, FailuresThatSayNothingWasStoredLeaveNothingInFlight) {
  struct Case {
    const char* name;
    int status;  // the back end's refusal; 0: the connection is refused
  };
  const Case cases[] = {
      {"403 in the back end's words", 403},
      {"422 in the back end's words", 422},
      {"connection refused", 0},
  };
  // The till sold the same order twice before: neither may be taken for the sale that follows.
  const QString first = sellOneTea();
  const QString second = sellOneTea();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int issuedBefore = issuedInvoices();
    ringUpOneTea();
    if (c.status > 0) {
      backend().refuseNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), c.status,
                           backend::Json{{"message", "Not now."}});
    } else {
      route_->deadPort = closedPort();
    }
    const PosCheckoutResult failed = runTask(checkout().completeSale(QStringLiteral("cash")));
    route_->deadPort.reset();
    ASSERT_FALSE(failed.success);
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt) << "nothing was stored, so nothing is in flight";
    EXPECT_EQ(issuedInvoices(), issuedBefore);
    ASSERT_EQ(container().read(cartProvider).lines.size(), 1);

    backend().clearRequests();
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
    const QString stored = newestInvoiceId();
    EXPECT_NE(stored, first);
    EXPECT_NE(stored, second);
    EXPECT_EQ(sold.invoiceId, stored);
    EXPECT_EQ(sold.message, saleCompletedText(stored));
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    EXPECT_EQ(creates().size(), 1u);
    waitForBackgroundWork();
    ORVO_WAIT_EQ(receiptsOf(stored), 1u);
    EXPECT_EQ(receiptsOf(first) + receiptsOf(second), 0u);
  }
}

TEST_F(CheckoutSaleInFlightTest, ALostAnswerAfterTwoIdenticalSalesNamesItsOwnInvoice) {
  struct Case {
    const char* name;
    bool keysIgnored;  // the back end never hears the sale's key
    bool restart;      // the program is killed and started again
    bool pressAgain;   // after the start, the same order is pressed again instead of recovered at start
  };
  const Case cases[] = {
      {"the key is heard: the next press looks among the invoices stored since", false, false, true},
      {"the key is ignored: the next press looks among the invoices stored since", true, false, true},
      {"the key is heard: killed, then started again", false, true, false},
      {"the key is ignored: killed, then started again", true, true, false},
      {"the key is heard: killed, started again and the same order pressed again", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    route_->dropKeys = c.keysIgnored;
    // The first identical sale is twenty minutes old, before the time the lookup reads back; the second is
    // the sale just before, which the till knows as another sale.
    const QString first = sellOneTea();
    ageInvoices(20);
    const QString second = sellOneTea();
    const int issuedBefore = issuedInvoices();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    backend().clearRequests();
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    ASSERT_EQ(issuedInvoices(), issuedBefore + 1);
    ASSERT_EQ(creates().size(), 1u);
    const QByteArray key = creates().front().header("Idempotency-Key");
    EXPECT_EQ(key.isEmpty(), c.keysIgnored);

    backend().clearRequests();
    if (c.restart) restartProgram();
    if (c.restart && c.pressAgain) ringUpOneTea();
    // Heard or not, the key is not what settles it: a content match is only a candidate, the sale's own
    // invoice and never the till's earlier identical ones, and nothing is sent again (the back end may have
    // forgotten the key). The cashier finds it in Transactions and says so.
    if (c.pressAgain) {
      const PosCheckoutResult again = runTask(checkout().completeSale(QStringLiteral("cash")));
      EXPECT_TRUE(again.asksAboutEarlierSale) << again.toastText().toStdString();
      EXPECT_FALSE(again.success);
    }
    const SaleInFlightRecovery asked = runTask(checkout().recoverSaleInFlight());
    ASSERT_EQ(asked.outcome, SaleInFlightRecovery::Outcome::unclear);
    ASSERT_EQ(asked.candidates.size(), 1);
    EXPECT_EQ(asked.candidates.front().id, stored);
    EXPECT_TRUE(creates().empty()) << "sent again on a guess";
    runTask(checkout().decideSale(*asked.sale, SaleDecision::stored));
    if (c.pressAgain && !c.restart) {
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "its order is closed";
    } else if (c.pressAgain) {
      EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "another order after the start, left alone";
      container().notifier(cartProvider).voidOrder();
    }
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
    EXPECT_EQ(receiptsOf(first) + receiptsOf(second), 0u);
  }
}

TEST_F(CheckoutSaleInFlightTest, AnIdenticalSaleStoredMeanwhileIsNotTakenForTheLostOne) {
  struct Case {
    const char* name;
    bool keysIgnored;
    bool restart;
  };
  const Case cases[] = {
      {"the key is heard: both are named for the cashier, nothing is sent again", false, false},
      {"the key is ignored: both are named for the cashier, nothing is sent again", true, false},
      {"the key is ignored: at the next start the cashier puts the order back in a tab", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    route_->dropKeys = c.keysIgnored;
    sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    const QString twin = storeTwinOfNewest();
    const int issuedBefore = issuedInvoices();
    backend().clearRequests();

    if (!c.restart) {
      // Both fit: only candidates, named for the cashier; nothing is sent and nothing is said to have gone
      // through.
      const PosCheckoutResult asked = runTask(checkout().completeSale(QStringLiteral("cash")));
      EXPECT_TRUE(asked.asksAboutEarlierSale);
      const QString text = asked.message.value_or(QString());
      EXPECT_TRUE(text.contains(listedName(stored)) && text.contains(listedName(twin))) << text.toStdString();
      EXPECT_TRUE(creates().empty());
      ASSERT_NE(checkout().saleInFlight(), std::nullopt) << "kept until the cashier says";
      // The cashier finds this sale in Transactions: its order is closed, nothing is stored again.
      cashierSays(SaleDecision::stored);
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
      EXPECT_EQ(issuedInvoices(), issuedBefore);
      EXPECT_TRUE(creates().empty());
    } else {
      restartProgram();
      const auto view = std::make_shared<RecordingView>();
      dialogs_->asked.clear();
      // It is in Transactions, as one of those named (the twin is another till's): picked among them, its
      // receipt is offered, not printed, and "Last order" reprints it.
      cashierFinds(stored);
      runTask(offerSaleInFlightOutcome(view, &container()));
      dialogs_->decide = nullptr;
      ASSERT_GE(dialogs_->asked.size(), 3);
      EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.unclear_title")));
      EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(stored)));
      EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(twin)));
      EXPECT_EQ(dialogs_->asked[0].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_stored")));
      const PosConfirmRequest& picked = dialogs_->asked[dialogs_->asked.size() - 2];
      EXPECT_EQ(picked.confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_pick")));
      EXPECT_TRUE(picked.message.contains(listedName(stored)));
      EXPECT_FALSE(picked.message.contains(listedName(twin)));
      EXPECT_EQ(dialogs_->asked.last().confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.print_receipt")));
      EXPECT_TRUE(dialogs_->asked.last().message.contains(listedName(stored)));
      EXPECT_EQ(lastInvoice(), stored);
      EXPECT_TRUE(view->shown.isEmpty());
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "nothing put back";
      EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
      EXPECT_TRUE(creates().empty());
      EXPECT_EQ(issuedInvoices(), issuedBefore);
      waitForBackgroundWork();
    }
    container().notifier(cartProvider).voidOrder();
  }
}

// This till's sale is stored and its answer lost; other tills then store many sales before the program
// starts again. The start finds the sale (sent again under its key, or read back down to the newest invoice
// the till knew), names it and prints its receipt once; with more invoices since than it reads, it says it
// cannot tell and leaves the order to the cashier instead of calling the sale not completed.
TEST_F(CheckoutSaleInFlightTest, ASaleStoredBeforeManyOtherTillsSalesIsFoundAtTheNextStart) {
  struct Case {
    const char* name;
    bool keysIgnored;
    int otherSales;
    bool found;  // else the cashier is asked
  };
  const Case cases[] = {
      {"keys heard, 250 sales since", false, 250, true},
      {"keys heard, more sales since than the start reads", false, kSaleInFlightPages * kSaleInFlightPageSize + 10,
       false},
      {"keys ignored, 250 sales since", true, 250, true},
      {"keys ignored, more sales since than the start reads", true, kSaleInFlightPages * kSaleInFlightPageSize + 10,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    route_->dropKeys = c.keysIgnored;
    const QString earlier = sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    storeOtherTillsSales(c.otherSales);
    const int issuedBefore = issuedInvoices();

    // With keys or without, the cashier is shown what may be it and, having found it in Transactions, says
    // so; nothing is sent again.
    dialogs_->answers = {true, false};  // in Transactions; its receipt not printed
    const auto view = startAgainAndOffer(true);
    {
      ASSERT_EQ(dialogs_->asked.size(), c.found ? 2 : 1);
      EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.unclear_title")));
      if (c.found) {
        EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(stored))) << dialogs_->asked[0].message.toStdString();
      } else {
        EXPECT_EQ(dialogs_->asked[0].message, tr(QStringLiteral("pos.checkout.in_flight.unclear_unseen_message")));
      }
      EXPECT_TRUE(creates().empty());
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "nothing put back";
    }
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    EXPECT_EQ(receiptsOf(earlier), 0u);
    container().notifier(cartProvider).voidOrder();
  }
}

// A sale the back end never stored, with no answer that said so; the next start sends it again under its key
// where the back end keeps keys: it is stored then, once, and the cashier hears that it was stored only now.
TEST_F(CheckoutSaleInFlightTest, ASaleThatNeverArrivedIsStoredOnceAtTheNextStartWhereKeysAreKept) {
  sellOneTea();
  ringUpOneTea();
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                     backend::Json{{"message", "Server Error"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  ASSERT_TRUE(checkout().saleInFlight().has_value());
  const int issuedBefore = issuedInvoices();

  const auto view = startAgainAndOffer(true);
  ASSERT_EQ(creates().size(), 1u);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
  const QString stored = newestInvoiceId();
  ASSERT_EQ(dialogs_->asked.size(), 1);
  EXPECT_EQ(dialogs_->asked[0].message, tr(QStringLiteral("pos.checkout.in_flight.completed_now_message"),
                                           {{QStringLiteral("invoice"), namedAsListed(stored)}}));
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  ORVO_WAIT_EQ(receiptsOf(stored), 1u);

  // Nothing is left to send again.
  const auto later = startAgainAndOffer(true);
  EXPECT_TRUE(dialogs_->asked.isEmpty());
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
}

// The back end's clock is 150 s behind the till's: the sale it stored is still found, by the back end's own
// order of invoices, and named once.
TEST_F(CheckoutSaleInFlightTest, ASaleIsFoundWhenTheBackEndsClockIsBehindTheTills) {
  struct Case {
    const char* name;
    bool keysIgnored;
    bool restart;
  };
  const Case cases[] = {
      {"keys ignored, the same order pressed again", true, false},
      {"keys heard, killed and started again", false, true},
      {"keys ignored, killed and started again", true, true},
  };
  backend().setClockOffset(std::chrono::seconds(-150));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ageInvoices(30);
    route_->dropKeys = c.keysIgnored;
    const QString earlier = sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    const int issuedBefore = issuedInvoices();

    {
      // Heard or not, the key is not sent again: only a candidate, but found by the back end's own order of
      // invoices, shown to the cashier.
      if (c.restart) restartProgram();
      backend().clearRequests();
      const SaleInFlightRecovery asked = runTask(checkout().recoverSaleInFlight());
      ASSERT_EQ(asked.outcome, SaleInFlightRecovery::Outcome::unclear);
      ASSERT_EQ(asked.candidates.size(), 1);
      EXPECT_EQ(asked.candidates.front().id, stored);
      EXPECT_TRUE(creates().empty());
      runTask(checkout().decideSale(*asked.sale, SaleDecision::stored));
      container().notifier(cartProvider).voidOrder();
    }
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
    EXPECT_EQ(receiptsOf(earlier), 0u);
  }
}

// The same cart as the sale before it, sold again with its answer lost: whatever the lines carried when
// each press built its body (a packaging loaded or not), the next press finds that stored sale among the
// branch's invoices and asks the cashier; nothing is sent. Paid by card instead, it is the earlier (cash)
// sale that is named: found in Transactions, the order is closed as that sale, and the card payment is not
// recorded beside it.
TEST_F(CheckoutSaleInFlightTest, AnIdenticalCartAfterALostAnswerEndsInThatStoredSale) {
  struct Case {
    const char* name;
    const char* method;  // how the press after the lost answer pays
    bool packagingOnLostBody;
  };
  const Case cases[] = {
      {"cash again", "cash", false},
      {"cash again, the lost body carried a packaging", "cash", true},
      {"card instead", "card", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString before = sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    ASSERT_NE(stored, before);
    if (c.packagingOnLostBody) {
      // The lost request's lines named a packaging that the next press's body leaves out: in the record and
      // in what the back end keeps under the key alike.
      const auto packed = [](Json& body) {
        for (Json& item : body["items"]) item["product_packaging_id"] = 121;
      };
      changeRecord([&](SaleInFlight& record) {
        packed(record.body);
        for (Json& body : record.bodiesSent) packed(body);
      });
      for (backend::Json& kept : backend().data().records(QStringLiteral("1"), QStringLiteral("1"),
                                                          QStringLiteral("idempotency_keys"))) {
        for (backend::Json& item : kept["body"]["items"]) item["product_packaging_id"] = 121;
      }
    }
    const int issuedBefore = issuedInvoices();
    backend().clearRequests();

    const PosCheckoutResult again = runTask(checkout().completeSale(QString::fromLatin1(c.method)));
    expectAskedAbout(again, stored);
    EXPECT_FALSE(again.message.value_or(QString()).contains(QStringLiteral("#") + before + QStringLiteral(" ")));
    EXPECT_TRUE(creates().empty()) << "sent again on a guess, or as a new sale";
    cashierSays(SaleDecision::stored);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "the stored order is closed, never payable again";
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    EXPECT_TRUE(creates().empty());
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
  }
}

// After a lost answer where the back end keeps keys, the cashier adds a line and presses again: the earlier
// attempt is settled first. Its stored sale is found among the branch's invoices and the cashier, asked,
// finds it in Transactions. That order is closed: its lines leave the cart, and only what was added since
// stays, not sent. One more press sells just that, under a key of its own, and the stored order's kitchen
// ticket prints once.
TEST_F(CheckoutSaleInFlightTest, AChangedCartAfterALostAnswerClosesTheStoredOrderAndKeepsOnlyWhatIsNew) {
  struct Case {
    const char* name;
    int teasAfter;  // teas in the cart at the second press (one was sold)
  };
  for (const Case& c : {Case{"a cake added", 1}, Case{"a cake and a second tea added", 2}}) {
    SCOPED_TRACE(c.name);
    sellOneTea();
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    const int issuedBefore = issuedInvoices();
    cart().addProduct(cake());
    for (int i = 1; i < c.teasAfter; ++i) cart().addProduct(tea());
    backend().clearRequests();
    ASSERT_NE(checkout().saleInFlight(), std::nullopt);
    const QByteArray lostKey = checkout().saleInFlight()->idempotencyKey.toUtf8();

    expectAskedAbout(runTask(checkout().completeSale(QStringLiteral("cash"))), stored);
    EXPECT_TRUE(creates().empty()) << "nothing sent before the cashier says";
    cashierSays(SaleDecision::stored);
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "the changed cart was stored beside the earlier sale";
    EXPECT_TRUE(creates().empty());
    // Only what was added since stays to be paid.
    QStringList left;
    for (const CartLine& line : container().read(cartProvider).lines) {
      left << line.product.name + QStringLiteral(" x") + QString::number(line.quantity);
    }
    left.sort();
    EXPECT_EQ(left, c.teasAfter == 1 ? QStringList{QStringLiteral("Cake x1")}
                                     : QStringList({QStringLiteral("Cake x1"), QStringLiteral("Tea x1")}));
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);

    backend().clearRequests();
    const PosCheckoutResult next = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(next.success) << next.toastText().toStdString();
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    ASSERT_EQ(createKeys().size(), 1);
    EXPECT_NE(createKeys().front(), lostKey) << "settled, the earlier key goes no more";
    const backend::Json* sold = invoice(*next.invoiceId);
    ASSERT_NE(sold, nullptr);
    EXPECT_EQ((*sold)["items"].size(), c.teasAfter == 1 ? 1u : 2u) << "only what was new";
    waitForBackgroundWork();
    // One tea ticket for the stored order, then the new lines: never the stored tea again.
    ORVO_WAIT_EQ(kitchenA_.jobs().size(), c.teasAfter);
    ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  }
}

// Without keys, a lookup that cannot place the sale after the newest invoice the till knew asks the cashier
// and sends nothing: that invoice is not in the list (another back end's, ids restarted, a restored
// database), or the back end's clock went back between it and the sale so that the sale lists below it.
TEST_F(CheckoutSaleInFlightTest, WithoutKeysALookupThatCannotPlaceTheSaleNeverCallsItNotStored) {
  struct Case {
    const char* name;
    bool boundaryUnknown;  // else the clock steps back
  };
  route_->dropKeys = true;
  for (const Case& c : {Case{"the newest known invoice is not listed", true},
                        Case{"the clock stepped back after the newest known invoice", false}}) {
    SCOPED_TRACE(c.name);
    backend().setClockOffset(std::chrono::seconds(0));
    sellOneTea();
    if (!c.boundaryUnknown) backend().setClockOffset(std::chrono::seconds(-150));
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    if (c.boundaryUnknown) changeRecord([](SaleInFlight& record) { record.newestKnownInvoiceId = QStringLiteral("987654"); });
    const int issuedBefore = issuedInvoices();
    backend().clearRequests();

    const PosCheckoutResult asked = runTask(checkout().completeSale(QStringLiteral("cash")));
    // The sale is shown among the invoices seen, never taken on its own.
    EXPECT_TRUE(asked.asksAboutEarlierSale);
    EXPECT_TRUE(asked.message.value_or(QString()).contains(listedName(stored))) << asked.toastText().toStdString();
    EXPECT_TRUE(creates().empty()) << "sent on a guess";
    EXPECT_EQ(issuedInvoices(), issuedBefore);
    EXPECT_EQ(container().read(cartProvider).lines.size(), 1);
    cashierSays(SaleDecision::stored);
    container().notifier(cartProvider).voidOrder();
    waitForBackgroundWork();
  }
  backend().setClockOffset(std::chrono::seconds(0));
}

// A record of another user of this till, or the user's own older than a working day, is never sent: it is
// shown (when, who, lines, total) to whoever signs in, and no sale goes before the cashier's choice.
TEST_F(CheckoutSaleInFlightTest, AnotherUsersOrAnOldSaleIsShownAndSettledByChoiceNeverSent) {
  struct Case {
    const char* name;
    QString userId;
    int ageHours;
    bool putBack;  // else dropped
  };
  const Case cases[] = {
      {"another user's, put back", QStringLiteral("99"), 1, true},
      {"the user's own from yesterday, dropped", QString(), 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ringUpOneTea();
    backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                       backend::Json{{"message", "Server Error"}});
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    container().notifier(cartProvider).voidOrder();
    changeRecord([&](SaleInFlight& record) {
      container().read(saleInFlightStoreProvider)->clear(record);
      if (!c.userId.isEmpty()) record.userId = c.userId;
      record.userName = QStringLiteral("Dana");
      record.startedAt = record.startedAt.addSecs(-3600 * c.ageHours);
    });
    const int issuedBefore = issuedInvoices();

    // Neither put back nor dropped: it waits.
    const auto view = startAgainAndOffer(false);
    EXPECT_TRUE(creates().empty());
    ASSERT_EQ(dialogs_->asked.size(), 2);
    EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.waiting_title")));
    EXPECT_TRUE(dialogs_->asked[0].message.contains(QStringLiteral("Dana")));
    EXPECT_TRUE(dialogs_->asked[0].message.contains(QStringLiteral("1 × Tea")));
    EXPECT_TRUE(dialogs_->asked[0].message.contains(QStringLiteral("SAR 11.50"))) << dialogs_->asked[0].message.toStdString();
    ringUpOneTea();
    EXPECT_EQ(runTask(checkout().completeSale(QStringLiteral("cash"))),
              PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.waiting"))));
    EXPECT_TRUE(creates().empty());
    container().notifier(cartProvider).voidOrder();

    dialogs_->asked.clear();
    dialogs_->answer = true;
    if (c.putBack) {
      // Not in Transactions: asked apart, and put back in a tab.
      dialogs_->answers = {false, true};
      EXPECT_TRUE(runTask(offerWaitingSales(view, &container())));
      ASSERT_EQ(dialogs_->asked.size(), 2);
      EXPECT_EQ(dialogs_->asked[1].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_restore")));
      EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "its order back in a tab";
    } else {
      // In Transactions, the first answer: dropped here.
      EXPECT_TRUE(runTask(offerWaitingSales(view, &container())));
      ASSERT_EQ(dialogs_->asked.size(), 1);
      EXPECT_EQ(dialogs_->asked[0].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_stored")));
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    }
    EXPECT_TRUE(checkout().waitingSales().isEmpty());
    EXPECT_TRUE(creates().empty()) << "never sent";
    EXPECT_EQ(issuedInvoices(), issuedBefore);
    container().notifier(cartProvider).voidOrder();
  }
}

// The start-up resend of a sale whose first request met a server error (none of the branch's invoices fits
// it) is refused by an answer that says nothing of the earlier attempt (an overloaded server, a rate limit, a
// request still being handled, a proxy's page): the till keeps its record, says it could not check it yet,
// and the next start stores it once under its key.
TEST_F(CheckoutSaleInFlightTest, ARefusedResendAtTheStartIsNoProofTheSaleWasNotStored) {
  struct Case {
    const char* name;
    backend::HttpResponse refusal;
  };
  const Case cases[] = {
      {"503 with a message", backend::HttpResponse::json(503, backend::Json{{"message", "Service Unavailable"}})},
      {"429 with a message", backend::HttpResponse::json(429, backend::Json{{"message", "Too Many Attempts."}})},
      {"409: still being handled", backend::HttpResponse::json(409, backend::Json{{"message", "In progress."}})},
      {"a proxy's 403 page", backend::HttpResponse::text(403, QStringLiteral("<html><body>Forbidden</body></html>"))},
  };
  sellOneTea();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier cases' sales are long past: none fits this one.
    ageInvoices(30);
    ringUpOneTea();
    backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                       backend::Json{{"message", "Server Error"}});
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const int issuedBefore = issuedInvoices();

    backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), c.refusal);
    const auto view = startAgainAndOffer(true);
    ASSERT_EQ(view->shown.size(), 1);
    EXPECT_EQ(view->shown[0],
              std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.unknown")), PosNotificationKind::warning));
    EXPECT_TRUE(dialogs_->asked.isEmpty());
    EXPECT_TRUE(container().read(posOrderTabsProvider).tabs.size() <= 1u);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "not put back to be sold again";
    EXPECT_TRUE(checkout().saleInFlight().has_value()) << "kept until an answer says what became of it";

    // The next start settles it under its key: stored now, once, and named.
    const auto later = startAgainAndOffer(true);
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    ASSERT_EQ(dialogs_->asked.size(), 1);
    EXPECT_EQ(dialogs_->asked[0].message, tr(QStringLiteral("pos.checkout.in_flight.completed_now_message"),
                                             {{QStringLiteral("invoice"), namedAsListed(newestInvoiceId())}}));
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
  }
}

// A 422 that names the key but is not the back end's "used for another request" is an ordinary refusal: the
// cashier sees the back end's words, nothing is taken for an earlier sale, and the next press sells.
TEST_F(CheckoutSaleInFlightTest, OnlyTheUsedForAnotherRequestAnswerSaysAnEarlierSaleWasStored) {
  sellOneTea();
  ringUpOneTea();
  const int issuedBefore = issuedInvoices();
  backend().refuseNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 422,
                       backend::Json{{"message", "The given data was invalid."},
                                     {"errors", {{"idempotency_key", {"The idempotency key format is invalid."}}}}});
  const PosCheckoutResult refused = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_EQ(refused, PosCheckoutResult::failure(QStringLiteral("The idempotency key format is invalid.")));
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  EXPECT_EQ(issuedInvoices(), issuedBefore);

  const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
  EXPECT_EQ(sold.message, saleCompletedText(newestInvoiceId()));
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
  waitForBackgroundWork();

  // And after a restart nothing is left that blocks the cashier's next sale.
  restartProgram();
  ringUpOneTea();
  ASSERT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 2);
}

// The back end answers the lost sale's key with another invoice (an earlier tea sale): it is not taken for
// the tea and cake, nor reprinted; the cashier is told it cannot be told, and the key goes no more.
TEST_F(CheckoutSaleInFlightTest, AReplayOfAnotherInvoiceIsNotTakenForTheSale) {
  const QString earlier = sellOneTea();
  backend::Json& kept =
      backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("idempotency_keys"));
  ASSERT_FALSE(kept.empty());
  const std::string earlierAnswer = kept.back().value("answer", std::string());
  ringUpTakeaway();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const int issuedBefore = issuedInvoices();
  // What the back end keeps under the sale's key is the earlier tea sale's answer.
  kept.back()["answer"] = earlierAnswer;
  backend().clearRequests();
  counter_.clearJobs();

  // The key's answer is not this sale, so nothing is known of it: the invoices that fit are only candidates
  // for the cashier, and nothing is sent.
  const PosCheckoutResult again = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_TRUE(again.asksAboutEarlierSale) << again.toastText().toStdString();
  const QString lost = newestInvoiceId();
  EXPECT_TRUE(again.message.value_or(QString()).contains(listedName(lost))) << again.toastText().toStdString();
  EXPECT_FALSE(again.message.value_or(QString()).contains(listedName(earlier)));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2) << "the order stays for the cashier";
  EXPECT_EQ(issuedInvoices(), issuedBefore);
  waitForBackgroundWork();
  EXPECT_EQ(receiptsOf(earlier), 0u);
  ASSERT_NE(checkout().saleInFlight(), std::nullopt) << "kept until the cashier says";

  // The cashier finds it in Transactions: the order is closed and never stored again.
  cashierSays(SaleDecision::stored);
  EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  EXPECT_EQ(issuedInvoices(), issuedBefore);
  waitForBackgroundWork();
}

// After a lost answer the cashier adds a cake and presses again: the earlier tea sale is found among the
// branch's invoices, and the cashier finds it in Transactions. It gets what it owed at once: its kitchen
// ticket (once) and the drawer (its receipt needs its number, which only the cashier saw). Sold without the
// tea, the cake's own sale prints only the cake for the kitchen.
TEST_F(CheckoutSaleInFlightTest, AStoredSaleNamedAtAPressPrintsWhatItOwedOnce) {
  sellOneTea();
  ringUpOneTea();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const QString stored = newestInvoiceId();
  counter_.clearJobs();
  kitchenA_.clearJobs();
  kitchenB_.clearJobs();
  backend().clearRequests();
  cart().addProduct(cake());

  expectAskedAbout(runTask(checkout().completeSale(QStringLiteral("cash"))), stored);
  waitForBackgroundWork();
  EXPECT_TRUE(kitchenA_.jobs().isEmpty() && counter_.jobs().isEmpty()) << "printed before anyone said it was stored";
  cashierSays(SaleDecision::stored);
  waitForBackgroundWork();
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1u);
  EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
  EXPECT_EQ(kitchenB_.jobs().size(), 0u);
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);
  EXPECT_EQ(counter_.jobs().front().size(), 5) << "the drawer pulse";

  // The tea removed, the cake is sold on its own; the kitchen gets the cake only.
  const QList<CartLine> lines = container().read(cartProvider).lines;
  for (const CartLine& line : lines) {
    if (line.product.id == tea().id) cart().deleteLine(line.id);
  }
  const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
  waitForBackgroundWork();
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 1u);
  EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
  EXPECT_EQ(kitchenA_.jobs().size(), 1u) << "the tea reached the kitchen once";
  EXPECT_EQ(receiptsOf(stored), 0u);
}

// Another cashier's sale lost its answer; this cashier signs in and is shown it. The till cannot settle it
// by its key (keys are their user's), so it is looked up among that user's invoices since it was sent: what
// fits is only named for the cashier (number, time, total), never taken for the sale. Found in Transactions,
// it is dropped: nothing is put back and it is never sold again.
TEST_F(CheckoutSaleInFlightTest, AnotherUsersWaitingSaleIsLookedUpNeverSoldAgain) {
  struct Case {
    const char* name;
    bool twin;  // an identical sale of that user stored meanwhile
  };
  for (const Case& c : {Case{"found once", false}, Case{"a twin stored meanwhile", true}}) {
    SCOPED_TRACE(c.name);
    sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    container().notifier(cartProvider).voidOrder();
    // The sale was Dana's (user 99), on this till.
    invoices().back()["user_id"] = 99;
    const QString stored = newestInvoiceId();
    const QString twin = c.twin ? storeTwinOfNewest() : QString();
    changeRecord([&](SaleInFlight& record) {
      container().read(saleInFlightStoreProvider)->clear(record);
      record.userId = QStringLiteral("99");
      record.userName = QStringLiteral("Dana");
    });
    const int issuedBefore = issuedInvoices();

    // The cashier who checked Transactions finds it there: dropped as stored, picked among those named, its
    // receipt offered and not printed.
    kitchenA_.clearJobs();
    cashierFinds(stored);
    const auto view = startAgainAndOffer(true);
    dialogs_->decide = nullptr;
    ASSERT_GE(dialogs_->asked.size(), 2);
    EXPECT_EQ(dialogs_->asked.last().confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.print_receipt")));
    EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.waiting_title")));
    EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(stored))) << dialogs_->asked[0].message.toStdString();
    if (c.twin) {
      EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(twin)));
    }
    EXPECT_TRUE(dialogs_->asked[0].message.contains(QStringLiteral("SAR 11.50"))) << dialogs_->asked[0].message.toStdString();
    EXPECT_FALSE(dialogs_->asked[0].message.contains(QStringLiteral("went through")));
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "nothing put back";
    EXPECT_TRUE(checkout().waitingSales().isEmpty());
    EXPECT_TRUE(creates().empty()) << "never sent again unasked";
    EXPECT_EQ(issuedInvoices(), issuedBefore);
    container().notifier(cartProvider).voidOrder();
    waitForBackgroundWork();
  }
}

TEST_F(CheckoutSaleInFlightTest, AWaitingSaleDroppedByAnotherCashierIsToldToItsOwnUser) {
  ringUpOneTea();
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                     backend::Json{{"message", "Server Error"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  container().notifier(cartProvider).voidOrder();
  SaleInFlight dana;
  changeRecord([&](SaleInFlight& record) {
    container().read(saleInFlightStoreProvider)->clear(record);
    record.userId = QStringLiteral("99");
    record.userName = QStringLiteral("Dana");
    dana = record;
  });
  restartProgram();
  dialogs_->answers = {true};  // in Transactions: dropped
  runTask(offerWaitingSales(std::make_shared<RecordingView>(), &container()));
  EXPECT_TRUE(checkout().waitingSales().isEmpty());
  const QList<DroppedSaleNotice> notices =
      container().read(saleInFlightStoreProvider)->takeDropped(saleScope(), QStringLiteral("99"));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_NEAR(notices[0].total, 11.5, 0.001);
  EXPECT_EQ(notices[0].droppedBy, QStringLiteral("Demo Cashier"));
  EXPECT_EQ(notices[0].startedAt.toSecsSinceEpoch(), dana.startedAt.toSecsSinceEpoch());

  // The signed-in user's own notice is shown once at the start of the selling screen.
  container().read(saleInFlightStoreProvider)
      ->noteDropped(SaleInFlight{.environment = saleScope().environment, .companyId = QStringLiteral("1"),
                                 .branchId = QStringLiteral("1"), .userId = QStringLiteral("1"),
                                 .startedAt = dana.startedAt},
                    11.5, QStringLiteral("Dana"), dana.startedAt);
  const auto view = startAgainAndOffer(true);
  ASSERT_EQ(view->shown.size(), 1);
  EXPECT_TRUE(view->shown[0].first.contains(QStringLiteral("Dana")));
  EXPECT_TRUE(view->shown[0].first.contains(QStringLiteral("11.50")));
  EXPECT_TRUE(startAgainAndOffer(true)->shown.isEmpty());
}

// The back end keeps another request under the lost sale's key (a collision): none of the sale's own bodies
// is there. The cashier is told it cannot be told, and the next press goes under a key of its own instead of
// failing on every press, before and after a restart.
TEST_F(CheckoutSaleInFlightTest, AKeyHoldingAnotherRequestIsGivenUpNotPressedForever) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "after a restart" : "at the next press");
    sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    backend::Json& kept =
        backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("idempotency_keys"));
    kept.back()["body"] = backend::Json{{"items", backend::Json::array()}};  // another request under the key
    const QByteArray lostKey = QByteArray::fromStdString(kept.back().value("key", std::string()));
    const QString stored = newestInvoiceId();
    // The key answers for none of the sale's requests: what fits is named for the cashier, who finds it in
    // Transactions. Either way the question ends, never pressed forever.
    if (restart) {
      cashierFinds(stored);
      const auto view = startAgainAndOffer(true);
      dialogs_->decide = nullptr;
      ASSERT_GE(dialogs_->asked.size(), 2);
      EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(stored))) << dialogs_->asked[0].message.toStdString();
    } else {
      const PosCheckoutResult asked = runTask(checkout().completeSale(QStringLiteral("cash")));
      EXPECT_TRUE(asked.asksAboutEarlierSale) << asked.toastText().toStdString();
      EXPECT_TRUE(asked.message.value_or(QString()).contains(listedName(stored)));
      cashierSays(SaleDecision::stored);
    }
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "its order is closed";
    ringUpOneTea();
    backend().clearRequests();
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
    ASSERT_EQ(createKeys().size(), 1);
    EXPECT_NE(createKeys().front(), lostKey);
    waitForBackgroundWork();
    container().notifier(cartProvider).voidOrder();
  }
}

// A press after a lost answer cannot reach the back end ("Cannot connect"): that refusal is of the later
// request and says nothing of the earlier one, so the record stays and nothing is said to be not completed.
// Once the back end is back, the next press names the stored sale: one invoice, under one key.
TEST_F(CheckoutSaleInFlightTest, ALaterPressThatCannotConnectKeepsTheRecord) {
  for (const bool keyed : {true, false}) {
    SCOPED_TRACE(keyed ? "the back end keeps keys" : "the back end ignores keys");
    route_->dropKeys = !keyed;
    sellOneTea();
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    const int issuedBefore = issuedInvoices();

    route_->closedForAll = closedPort();
    const PosCheckoutResult cannot = runTask(checkout().completeSale(QStringLiteral("cash")));
    route_->closedForAll.reset();
    EXPECT_EQ(cannot, PosCheckoutResult::failure(tr(QStringLiteral("pos.checkout.in_flight.check_failed"))));
    ASSERT_NE(checkout().saleInFlight(), std::nullopt) << "the record went on a refused connection";
    EXPECT_EQ(checkout().saleInFlight()->bodiesSent.size(), 1) << "the earlier request is still open";

    backend().clearRequests();
    // Keys kept or not, the stored sale is found among the branch's invoices: the cashier is asked.
    const PosCheckoutResult again = runTask(checkout().completeSale(QStringLiteral("cash")));
    expectAskedAbout(again, stored);
    EXPECT_TRUE(creates().empty());
    cashierSays(SaleDecision::stored);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
  }
}

// The start cannot reach the back end after a lost answer: the cashier hears it could not be checked yet,
// never "not completed … pay again"; its order is not put back. Reachable again, the next start names it.
TEST_F(CheckoutSaleInFlightTest, AStartThatCannotConnectIsNoProofTheSaleWasNotStored) {
  struct Case {
    const char* name;
    bool draft;
  };
  hearKeys();
  for (const Case& c : {Case{"new invoice", false}, Case{"continued draft", true}}) {
    SCOPED_TRACE(c.name);
    QString draftId;
    ringUp(c.draft, draftId);
    ASSERT_FALSE(HasFatalFailure());
    loseNextAnswer(c.draft ? "issue" : "create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = c.draft ? draftId : newestInvoiceId();
    const int issuedBefore = issuedInvoices();

    restartProgram();
    route_->closedForAll = closedPort();
    dialogs_->asked.clear();
    auto view = std::make_shared<RecordingView>();
    runTask(offerSaleInFlightOutcome(view, &container()));
    route_->closedForAll.reset();
    ASSERT_EQ(view->shown.size(), 1);
    EXPECT_EQ(view->shown[0], std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.unknown")), PosNotificationKind::warning));
    EXPECT_TRUE(dialogs_->asked.isEmpty());
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "put back to be paid again";
    ASSERT_NE(checkout().saleInFlight(), std::nullopt);

    if (!c.draft) {
      // A new invoice is found among the branch's invoices: the cashier is asked and finds it in Transactions
      // (its receipt then offered).
      dialogs_->answers = {true};
    }
    const auto later = startAgainAndOffer(false);
    if (c.draft) {
      ASSERT_EQ(dialogs_->asked.size(), 1);
      EXPECT_EQ(dialogs_->asked[0].message,
                tr(QStringLiteral("pos.checkout.in_flight.completed_message"), {{QStringLiteral("invoice"), namedAsListed(stored)}}));
    } else {
      ASSERT_EQ(dialogs_->asked.size(), 2);
      EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.unclear_title")));
      EXPECT_TRUE(dialogs_->asked[0].message.contains(listedName(stored))) << dialogs_->asked[0].message.toStdString();
      EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "put back to be paid again";
    }
    EXPECT_EQ(issuedInvoices(), issuedBefore);
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
  }
}

// The draft read at the start meets a 404 that is not the back end's own word about the draft (a proxy's
// page, a JSON 404 from something else): no proof the draft is gone, so nothing is "not completed" and the
// order is not put back to be stored again.
TEST_F(CheckoutSaleInFlightTest, ADraftReadAnsweredWithA404IsNoProofOfAnything) {
  struct Case {
    const char* name;
    backend::HttpResponse answer;
  };
  const Case cases[] = {
      {"a proxy's page", backend::HttpResponse::text(404, QStringLiteral("<html><body>Not Found</body></html>"))},
      {"a JSON 404 from something else", backend::HttpResponse::json(404, backend::Json{{"message", "Not Found"}})},
  };
  hearKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString draftId;
    ringUpParkedTakeaway(draftId);
    ASSERT_FALSE(HasFatalFailure());
    loseNextAnswer("issue", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const int issuedBefore = issuedInvoices();

    restartProgram();
    backend().failNext("GET", CheckoutFixture::branchResourcePath(QStringLiteral("invoices/") + draftId), c.answer);
    dialogs_->asked.clear();
    auto view = std::make_shared<RecordingView>();
    runTask(offerSaleInFlightOutcome(view, &container()));
    ASSERT_EQ(view->shown.size(), 1);
    EXPECT_EQ(view->shown[0].first, tr(QStringLiteral("pos.checkout.in_flight.unknown")));
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty()) << "put back without its draft";
    ASSERT_NE(checkout().saleInFlight(), std::nullopt);

    const auto later = startAgainAndOffer(false);
    ASSERT_EQ(dialogs_->asked.size(), 1);
    EXPECT_EQ(dialogs_->asked[0].title, tr(QStringLiteral("pos.checkout.in_flight.completed_title")));
    EXPECT_EQ(issuedInvoices(), issuedBefore);
    waitForBackgroundWork();
  }
}

// Without keys, the lost request refused with a 500 (nothing stored): an invoice that only looks like the
// sale is never taken for it, nor printed as its receipt. The cashier is shown it and, finding this sale
// is not in Transactions, has it sold: the customer's sale gets its own invoice, once.
TEST_F(CheckoutSaleInFlightTest, AContentMatchNeverNamesAnotherInvoiceAsTheSale) {
  struct Case {
    const char* name;
    std::function<QString()> lookAlike;  // makes the look-alike; its id
  };
  const Case cases[] = {
      {"the same cart sold by the same user at another till, its till not named",
       [this] {
         const QString id = storeTwinOfNewest();
         invoices().back().erase("pos_terminal_id");
         return id;
       }},
      {"a draft of the same cart issued at another till",
       [this] {
         const QString id = storeTwinOfNewest();
         invoices().back()["pos_terminal_id"] = 5;
         invoices().back()["tag_id"] = 3;
         return id;
       }},
      {"the till's own previous sale, its newest known invoice left behind by the disk",
       [this] {
         const QString previous = newestInvoiceId();
         changeRecord([](SaleInFlight& record) {
           record.previousInvoiceId.reset();
           record.newestKnownInvoiceId = QStringLiteral("1");
         });
         return previous;
       }},
  };
  route_->dropKeys = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sellOneTea();
    ringUpOneTea();
    backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                       backend::Json{{"message", "Server Error"}});
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const int issuedBefore = issuedInvoices();
    const QString lookAlike = c.lookAlike();
    counter_.clearJobs();
    backend().clearRequests();

    const PosCheckoutResult asked = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(asked.success);
    EXPECT_TRUE(asked.asksAboutEarlierSale) << asked.toastText().toStdString();
    const QString text = asked.message.value_or(QString());
    EXPECT_FALSE(text.contains(QStringLiteral("completed")) || text.contains(QStringLiteral("went through")) ||
                 text.contains(QStringLiteral("not sent again")))
        << text.toStdString();
    EXPECT_TRUE(creates().empty());
    waitForBackgroundWork();
    EXPECT_EQ(receiptsOf(lookAlike), 0u) << "another invoice's receipt printed";

    // Not in Transactions: sold, once, with its own lines.
    const int beforeSale = issuedInvoices();
    cashierSays(SaleDecision::notStored);
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(sold.success) << sold.toastText().toStdString();
    EXPECT_NE(sold.invoiceId, lookAlike);
    EXPECT_EQ(issuedInvoices(), beforeSale + 1);
    EXPECT_GE(beforeSale, issuedBefore);
    waitForBackgroundWork();
  }
}

// The device cannot save the sale's record (its preference lock's place is taken, as by a full or read-only
// disk): the sale still goes under a key the run keeps, the cashier hears the record was not saved, and the
// next press after a server error (none of the branch's invoices fits it) goes under the same key: one
// invoice.
class CheckoutSaleRecordNotSavedTest : public CheckoutSaleInFlightTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    preferencesFile_ = folder_.filePath(QStringLiteral("preferences.json"));
    CheckoutSaleInFlightTest::SetUp();
  }

  QTemporaryDir folder_;
};

TEST_F(CheckoutSaleRecordNotSavedTest, ASaleWhoseRecordCannotBeSavedGoesAgainUnderItsOwnKey) {
  sellOneTea();
  ringUpOneTea();
  ASSERT_TRUE(QDir().mkpath(preferencesFile_ + QStringLiteral(".lock"))) << "every preference write now fails";
  const int issuedBefore = issuedInvoices();
  backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 500,
                     backend::Json{{"message", "Server Error"}});
  backend().clearRequests();

  const PosCheckoutResult lost = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_FALSE(lost.success);
  EXPECT_TRUE(lost.message->contains(tr(QStringLiteral("pos.checkout.in_flight.record_not_saved"))))
      << lost.message->toStdString();
  EXPECT_EQ(issuedInvoices(), issuedBefore);
  // Held in memory only: closing the program now would lose it, so it is named for the question at close.
  ASSERT_EQ(checkout().unsavedSales().size(), 1);
  EXPECT_EQ(checkout().unsavedSales().front().items().size(), 1u);

  const PosCheckoutResult again = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(again.success) << again.toastText().toStdString();
  EXPECT_EQ(again.invoiceId, newestInvoiceId());
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
  const QList<QByteArray> keys = createKeys();
  ASSERT_EQ(keys.size(), 2);
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_TRUE(checkout().unsavedSales().isEmpty()) << "settled, nothing is left to lose";
  waitForBackgroundWork();
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

// The question of a lost sale sends the cashier to Transactions: the list shows the invoices it names, read
// afresh, without a press of ⟳, and keeps them when Transactions opens again, also when other tills stored more
// sales since than the list's newest twenty.
TEST_F(CheckoutSaleInFlightTest, TransactionsShowsTheInvoicesTheQuestionNames) {
  struct Case {
    const char* name;
    int otherTillsSales;  // stored after the lost sale
  };
  hearKeys();
  for (const Case& c : {Case{"among the newest", 0}, Case{"older than the newest twenty", 25}}) {
    SCOPED_TRACE(c.name);
    ageInvoices(30);
    sellOneTea();
    PosTransactionsNotifier& transactions = container().notifier(posTransactionsProvider);
    runTask(transactions.load());
    ringUpOneTea();
    loseNextAnswer("create", LostInvoiceAnswer::drop);
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = newestInvoiceId();
    storeOtherTillsSales(c.otherTillsSales);
    runTask(transactions.load());
    ASSERT_EQ(listedInvoice(container().read(posTransactionsProvider).invoices, stored), std::nullopt)
        << "the list already held it before the question";

    const PosCheckoutResult asked = runTask(checkout().completeSale(QStringLiteral("cash")));
    expectAskedAbout(asked, stored);
    waitForBackgroundWork();
    EXPECT_NE(listedInvoice(container().read(posTransactionsProvider).invoices, stored), std::nullopt)
        << "the invoice the question names is not in Transactions";
    // Transactions opened again (it loads its list) still shows it.
    runTask(transactions.load());
    EXPECT_NE(listedInvoice(container().read(posTransactionsProvider).invoices, stored), std::nullopt)
        << "gone from Transactions when it opened again";
    cashierSays(SaleDecision::stored);
    waitForBackgroundWork();
    container().notifier(cartProvider).voidOrder();
  }
}

// The order rung up again after its sale's answer was lost (a start that could not check, say): once the
// cashier says the sale is in Transactions, the cart that holds its lines is called out at once and at its
// next press, which sends nothing; only a press after that sells it as a new order.
TEST_F(CheckoutSaleInFlightTest, AnOrderRungAgainIsCalledOutOnceItsSaleIsSaidToBeInTransactions) {
  hearKeys();
  sellOneTea();
  ringUpOneTea();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const QString stored = newestInvoiceId();
  container().notifier(cartProvider).voidOrder();
  ringUpOneTea();
  const int issuedBefore = issuedInvoices();
  backend().clearRequests();

  const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
  expectAskedAbout(press, stored);
  std::optional<SaleInFlightRecovery> unclear = checkout().takeUnclearAtPress();
  ASSERT_TRUE(unclear.has_value());
  dialogs_->asked.clear();
  dialogs_->answers = {true, false};  // in Transactions; its receipt not printed now
  const auto view = std::make_shared<RecordingView>();
  runTask(askAboutUnclearSale(view, &container(), *unclear, true));
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "another order: left for the cashier";
  ASSERT_EQ(view->shown.size(), 1);
  EXPECT_EQ(view->shown[0].second, PosNotificationKind::warning);
  EXPECT_TRUE(view->shown[0].first.contains(listedName(stored))) << view->shown[0].first.toStdString();
  EXPECT_TRUE(view->shown[0].first.contains(QStringLiteral("1 × Tea"))) << view->shown[0].first.toStdString();

  const PosCheckoutResult calledOut = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(calledOut.success);
  EXPECT_EQ(calledOut.message, std::optional<QString>(view->shown[0].first));
  EXPECT_TRUE(creates().empty()) << "sold again without a word";
  EXPECT_EQ(issuedInvoices(), issuedBefore);

  // The customer buys it again: the next press sells it.
  EXPECT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
  waitForBackgroundWork();
}

// A sale the cashier closes as in Transactions is owed its receipt: the invoice the question named is offered
// for printing and "Last order" reprints it. Where no invoice was named, "Last order" reprints nothing rather
// than the customer before's receipt.
TEST_F(CheckoutSaleInFlightTest, ASaleSaidToBeInTransactionsIsOfferedItsReceiptAndIsTheLastOrder) {
  struct Case {
    const char* name;
    bool named;  // the look found the stored sale, and the question named it
  };
  for (const Case& c : {Case{"one invoice named", true}, Case{"none named", false}}) {
    SCOPED_TRACE(c.name);
    ageInvoices(30);
    const QString before = sellOneTea();
    ASSERT_EQ(lastInvoice(), std::optional<QString>(before));
    ringUpOneTea();
    if (c.named) {
      hearKeys();
      loseNextAnswer("create", LostInvoiceAnswer::drop);
    } else {
      // A back end that keeps no keys refuses it with a 503: nothing fits, and only the cashier can tell.
      container().read(saleInFlightStoreProvider)->rememberKeysHeard(saleScope(), false);
      backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")), 503);
    }
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const QString stored = c.named ? newestInvoiceId() : QString();
    if (!c.named) {
      restartProgram();
      container().read(saleInFlightStoreProvider)->rememberKeysHeard(saleScope(), false);
    }
    dialogs_->answers = {true, true};  // in Transactions; print its receipt
    const auto view = startAgainAndOffer(false);
    waitForBackgroundWork();
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    if (c.named) {
      ASSERT_EQ(dialogs_->asked.size(), 2);
      EXPECT_EQ(dialogs_->asked[1].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.print_receipt")));
      EXPECT_TRUE(dialogs_->asked[1].message.contains(listedName(stored))) << dialogs_->asked[1].message.toStdString();
      EXPECT_EQ(receiptsOf(stored), 1u);
      EXPECT_EQ(lastInvoice(), std::optional<QString>(stored));
      ASSERT_FALSE(view->shown.isEmpty());
      EXPECT_EQ(view->shown.last(), std::make_pair(tr(QStringLiteral("pos.checkout.in_flight.printed"),
                                                      {{QStringLiteral("invoice"), namedAsListed(stored)}}),
                                                   PosNotificationKind::success));
    } else {
      ASSERT_EQ(dialogs_->asked.size(), 1);
      EXPECT_EQ(lastInvoice(), std::nullopt) << "Last order would reprint the customer before's receipt";
      ASSERT_EQ(view->shown.size(), 1);
      EXPECT_EQ(view->shown[0].first, tr(QStringLiteral("pos.checkout.in_flight.unclear_no_invoice")));
    }
    backend().clearRequests();
    runTask(container().read(posPrintServiceProvider)->reprintLastInvoice());
    EXPECT_EQ(receiptsOf(before), 0u) << "Last order reprinted another customer's receipt";
    if (c.named) {
      EXPECT_EQ(receiptsOf(stored), 1u) << "Last order does not reprint it";
    }
    container().notifier(cartProvider).voidOrder();
  }
}

// The question's first answer, green, is the one that never takes the money twice: "It is in Transactions".
// Putting the order back to sell it again is asked apart, in red. A session does not close over a sale still
// unsettled: the close settles it first, and refuses while it stays open.
TEST_F(CheckoutSaleInFlightTest, TheSafeAnswerComesFirstAndASessionDoesNotCloseOverAnUnsettledSale) {
  hearKeys();
  sellOneTea();
  ringUpOneTea();
  loseNextAnswer("create", LostInvoiceAnswer::drop);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  container().notifier(cartProvider).voidOrder();
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()),
            std::optional<QString>(tr(QStringLiteral("pos.session.close_blocked_sale"))));

  // Dismissed both ways: still open, and the close is refused.
  dialogs_->asked.clear();
  dialogs_->answers = {false, false};
  const auto view = std::make_shared<RecordingView>();
  runTask(settleSalesBeforeSessionClose(view, container()));
  ASSERT_EQ(dialogs_->asked.size(), 2);
  EXPECT_EQ(dialogs_->asked[0].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_stored")));
  EXPECT_EQ(dialogs_->asked[0].confirmColor, kPosConfirmGreen);
  EXPECT_EQ(dialogs_->asked[1].confirmLabel, tr(QStringLiteral("pos.checkout.in_flight.unclear_restore")));
  EXPECT_EQ(dialogs_->asked[1].confirmColor, kPosConfirmRed);
  EXPECT_NE(checkout().saleInFlight(), std::nullopt);
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()),
            std::optional<QString>(tr(QStringLiteral("pos.session.close_blocked_sale"))));

  // Said to be in Transactions: settled, and nothing blocks the close.
  dialogs_->asked.clear();
  dialogs_->answers = {true, false};
  runTask(settleSalesBeforeSessionClose(view, container()));
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()), std::nullopt);
  waitForBackgroundWork();
}

// Every text that names an invoice to the cashier names it as Transactions lists it, in Arabic too: a sale's
// toast, and a fresh answer that names another invoice (read afresh, never "#9004 (—, SAR —)").
TEST_F(CheckoutSaleInFlightTest, InvoicesAreNamedAsTransactionsListsThem) {
  struct Case {
    const char* language;
  };
  for (const Case& c : {Case{"en"}, Case{"ar"}}) {
    SCOPED_TRACE(c.language);
    TranslationLoader::instance().setLanguage(QString::fromLatin1(c.language));
    ringUpOneTea();
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(sold.success);
    const QString id = *sold.invoiceId;
    EXPECT_EQ(sold.message, std::optional<QString>(saleCompletedText(id)));
    EXPECT_TRUE(sold.message->contains(listedName(id))) << sold.message->toStdString();
    EXPECT_FALSE(sold.message->contains(QLatin1Char('#'))) << sold.message->toStdString();
    EXPECT_FALSE(sold.message->contains(QStringLiteral("pos.checkout"))) << "a raw key";
    if (QLatin1String(c.language) == QLatin1String("ar")) {
      EXPECT_FALSE(sold.message->contains(QStringLiteral("Sale completed"))) << sold.message->toStdString();
    }
    waitForBackgroundWork();

    // The back end answers the next sale with the invoice just stored (a cache in the way): another invoice.
    ringUpOneTea();
    cart().addProduct(cake());
    backend().failNext("POST", CheckoutFixture::branchResourcePath(QStringLiteral("invoices")),
                       backend::createdAnswerNaming(*invoice(id)));
    const PosCheckoutResult other = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(other.success);
    EXPECT_TRUE(other.message.value_or(QString()).contains(listedName(id))) << other.toastText().toStdString();
    EXPECT_FALSE(other.message.value_or(QString()).contains(QStringLiteral("—"))) << other.toastText().toStdString();
    EXPECT_FALSE(other.message.value_or(QString()).contains(QLatin1Char('#') + id)) << other.toastText().toStdString();
    // The sale stays open: the next case starts without it.
    ASSERT_TRUE(checkout().saleInFlight().has_value());
    checkout().attempts().close(*checkout().saleInFlight(), QStringLiteral("the test ends it"));
    waitForBackgroundWork();
    container().notifier(cartProvider).voidOrder();
  }
  TranslationLoader::instance().setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo::test
