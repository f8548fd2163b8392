// What the till takes for proof when it looks for a sale whose answer never came, against the local back end
// over HTTP: only the back end's own list is a look, read from the sale's start on the back end's clock; an
// invoice whose sale the till knows is no candidate; an answer under the sale's key that says less than the
// invoice holds still settles it; a record another till wrote owes no prints here. The sale is never stored
// twice.
#include <gtest/gtest.h>

#include <functional>

#include "backend/routes/invoice_answer_faults.h"
#include "checkout_fixture.h"
#include "core/config/api_config.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/sale_attempts.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "platform/prefs/preference_store.h"
#include "core/providers/global_providers.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using backend::LostInvoiceAnswer;

const QString kLookCompany = QStringLiteral("1");
const QString kLookBranch = QStringLiteral("1");

// The way from the invoices client to the back end can lose the sale's idempotency key (a back end that
// ignores the header).
class KeyDroppingRoute final : public net::RequestInterceptor {
public:
  void onRequest(net::HttpRequest& request) override {
    if (dropKeys) request.headers.remove(QStringLiteral("Idempotency-Key"));
  }
  bool dropKeys = false;
};

// The till's sale attempts, as the checkout holds them.
const Provider<std::shared_ptr<SaleAttempts>> attemptsForTest{
    [](Ref& ref) { return std::make_shared<SaleAttempts>(ref); }, {.name = QStringLiteral("attemptsForTest")}};

class SaleLookProofTest : public CheckoutFixture {
protected:
  void SetUp() override {
    invoiceAnswerLimit_ = 8000ms;
    invoiceInterceptors_.push_back(route_);
    const std::shared_ptr<QString> till = till_;
    extraOverrides_.push_back(thisTillProvider.overrideWith([till](Ref&) { return *till; }));
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    runTask(container().read(posCatalogRepositoryProvider)->upsertProducts(kScopeA, {tea(), cake(), water()}));
  }
  void TearDown() override {
    backend().setClockOffset(0s);
    CheckoutFixture::TearDown();
  }

  static SaleScope saleScope() { return SaleScope{ApiConfig::baseUrl(), kLookCompany, kLookBranch}; }

  int issuedInvoices() {
    int count = 0;
    for (const backend::Json& row : invoices()) {
      if (row.value("draft", false) == false) ++count;
    }
    return count;
  }
  QString newestInvoiceId() { return QString::number(invoices().back().value("id", qint64(0))); }
  QString nextInvoiceId() {
    qint64 highest = 0;
    for (const backend::Json& row : invoices()) highest = std::max(highest, row.value("id", qint64(0)));
    return QString::number(highest + 1);
  }

  void ringUp(const Product& product) {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(product);
  }
  QString sell(const Product& product) {
    ringUp(product);
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_TRUE(sold.success) << sold.toastText().toStdString();
    waitForBackgroundWork();
    return sold.invoiceId.value_or(QString());
  }
  // One tea sent; the back end stores it and the answer is lost. The stored invoice's id.
  QString loseOneTea() {
    ringUp(tea());
    backend::loseNextInvoiceAnswer(backend(), kLookCompany, kLookBranch, QStringLiteral("create"), LostInvoiceAnswer::drop);
    EXPECT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    EXPECT_TRUE(checkout().saleInFlight().has_value());
    return newestInvoiceId();
  }
  static QStringList idsOf(const QList<SaleCandidate>& candidates) {
    QStringList ids;
    for (const SaleCandidate& candidate : candidates) ids << candidate.id;
    return ids;
  }
  // The question is answered as the cashier found it in Transactions; the cart starts afresh.
  void settleByWord(const SaleInFlightRecovery& asked) {
    ASSERT_TRUE(asked.sale.has_value());
    runTask(checkout().decideSale(*asked.sale, SaleDecision::stored));
    container().notifier(cartProvider).voidOrder();
    waitForBackgroundWork();
  }
  // The press asked about the earlier sale; what it asked.
  SaleInFlightRecovery askedAtPress(const PosCheckoutResult& press) {
    EXPECT_TRUE(press.asksAboutEarlierSale) << press.toastText().toStdString();
    return checkout().takeUnclearAtPress().value_or(SaleInFlightRecovery{});
  }

  std::shared_ptr<KeyDroppingRoute> route_ = std::make_shared<KeyDroppingRoute>();
  std::shared_ptr<QString> till_ = std::make_shared<QString>(QStringLiteral("till-a"));
};

// The till's clock runs 20 minutes ahead of the back end's. The look reads from the sale's start on the back
// end's clock, so the stored sale is found and shown to the cashier: never sent again where the back end has
// forgotten the key (stored twice), never "none found" where keys are ignored. Where nothing fits, the time
// the cashier is told it looked from is the back end's.
TEST_F(SaleLookProofTest, TheLookReadsFromTheSalesStartOnTheBackEndsClock) {
  struct Case {
    const char* name;
    bool keysIgnored;
    bool restart;
  };
  const Case cases[] = {
      {"keys heard, then forgotten, pressed again", false, false},
      {"keys heard, then forgotten, started again", false, true},
      {"keys ignored, pressed again", true, false},
  };
  backend().setClockOffset(-20min);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    route_->dropKeys = c.keysIgnored;
    sell(water());
    const QString stored = loseOneTea();
    backend::forgetIdempotencyKeys(backend(), kLookCompany, kLookBranch);
    const int issuedBefore = issuedInvoices();
    backend().clearRequests();

    SaleInFlightRecovery asked;
    if (c.restart) {
      restartProgram();
      asked = runTask(checkout().recoverSaleInFlight());
    } else {
      asked = askedAtPress(runTask(checkout().completeSale(QStringLiteral("cash"))));
    }
    EXPECT_EQ(asked.outcome, SaleInFlightRecovery::Outcome::unclear);
    EXPECT_EQ(idsOf(asked.candidates), QStringList{stored});
    EXPECT_TRUE(creates().empty()) << "sent again";
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    settleByWord(asked);
  }

  // Nothing fits (the request never reached the back end): the look began 15 minutes before the sale's start
  // on the back end's clock.
  route_->dropKeys = true;
  ringUp(tea());
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), 502);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const std::optional<SaleInFlight> lost = checkout().saleInFlight();
  ASSERT_TRUE(lost.has_value());
  const SaleInFlightRecovery none = askedAtPress(runTask(checkout().completeSale(QStringLiteral("cash"))));
  EXPECT_TRUE(none.candidates.isEmpty());
  EXPECT_TRUE(none.looked);
  const QDateTime expected = lost->startedAt.addSecs(-20 * 60 - 15 * 60);
  EXPECT_LE(std::abs(none.lookedSince.secsTo(expected)), 3) << none.lookedSince.toString(Qt::ISODate).toStdString();
  settleByWord(none);
}

// Something in front of the back end answers the list in its place with a page of its own: that is no look,
// so the sale is not sent again (where the back end forgot the key it would be stored twice) and the cashier
// hears the back end could not be asked. The back end's own list, even empty, is a look.
TEST_F(SaleLookProofTest, OnlyTheBackEndsOwnListIsALook) {
  struct Case {
    const char* name;
    backend::HttpResponse page;
  };
  const Case cases[] = {
      {"an HTML page", backend::HttpResponse::text(200, QStringLiteral("<html><body>Welcome</body></html>"))},
      {"an empty object", backend::HttpResponse::json(200, backend::Json::object())},
      {"an empty list", backend::HttpResponse::json(200, backend::Json{{"data", backend::Json::array()}})},
      {"no list", backend::HttpResponse::json(200, backend::Json{{"data", nullptr}})},
      {"another page than the one asked",
       backend::HttpResponse::json(200, backend::Json{{"data", backend::Json::array()},
                                                      {"meta", {{"current_page", 7}, {"last_page", 7}, {"total", 0}}}})},
  };
  sell(water());  // keys heard
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString stored = loseOneTea();
    backend::forgetIdempotencyKeys(backend(), kLookCompany, kLookBranch);
    const int issuedBefore = issuedInvoices();
    backend().clearRequests();
    backend().failNext("GET", branchResourcePath(QStringLiteral("invoices")), c.page);

    const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(press.success);
    EXPECT_FALSE(press.asksAboutEarlierSale) << "nothing was looked at: " << press.toastText().toStdString();
    EXPECT_TRUE(creates().empty()) << "sent again";
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    ASSERT_TRUE(checkout().saleInFlight().has_value());

    // The back end's own list finds it.
    const SaleInFlightRecovery asked = runTask(checkout().recoverSaleInFlight());
    EXPECT_EQ(idsOf(asked.candidates), QStringList{stored});
    settleByWord(asked);
  }

  // The branch has no invoice at all: its own empty list is read to the end, and the sale, which never
  // reached it, is sent again under its key and stored once.
  invoices().clear();
  ringUp(tea());
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), 502);
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const SaleInFlightRecovery sent = runTask(checkout().recoverSaleInFlight());
  EXPECT_EQ(sent.outcome, SaleInFlightRecovery::Outcome::completed);
  EXPECT_TRUE(sent.storedNow);
  EXPECT_EQ(issuedInvoices(), 1);
}

// An invoice whose answer this till heard, or that was named for an attempt already settled, is never a
// candidate for another sale of the same lines, in the same run or after a restart.
TEST_F(SaleLookProofTest, AnInvoiceTheTillKnowsIsNeverACandidate) {
  struct Case {
    const char* name;
    bool settledByWord;  // else its answer was heard
    bool restart;
  };
  const Case cases[] = {
      {"its answer heard, pressed again", false, false},
      {"its answer heard, started again", false, true},
      {"settled by the cashier's word, started again", true, true},
      {"settled by the cashier's word, pressed again", true, false},
  };
  route_->dropKeys = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString known;
    if (c.settledByWord) {
      known = loseOneTea();
      const SaleInFlightRecovery first = askedAtPress(runTask(checkout().completeSale(QStringLiteral("cash"))));
      ASSERT_EQ(idsOf(first.candidates), QStringList{known});
      settleByWord(first);
    } else {
      known = sell(tea());
    }
    sell(water());  // the till's last invoice is another
    const QString stored = loseOneTea();

    SaleInFlightRecovery asked;
    if (c.restart) {
      restartProgram();
      asked = runTask(checkout().recoverSaleInFlight());
    } else {
      asked = askedAtPress(runTask(checkout().completeSale(QStringLiteral("cash"))));
    }
    EXPECT_EQ(idsOf(asked.candidates), QStringList{stored}) << "the known " << known.toStdString() << " is listed";
    settleByWord(asked);
  }
}

// The back end's answer under the sale's key names the invoice and its record without its lines, as its
// contract promises: the sale is stored as that invoice, not left for the cashier to decide.
TEST_F(SaleLookProofTest, AnAnswerThatSaysLessSettlesTheSale) {
  struct Case {
    const char* name;
    std::function<backend::Json(const QString& id)> data;
  };
  const Case cases[] = {
      {"the invoice's id", [](const QString& id) { return backend::Json{{"invoice_id", id.toLongLong()}}; }},
      {"its record without lines",
       [](const QString& id) {
         return backend::Json{{"invoice", {{"id", id.toLongLong()}, {"draft", false}, {"total", 11.5}}}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = nextInvoiceId();
    backend::answerNextSaleAfterStoring(backend(), kLookCompany, kLookBranch, QStringLiteral("create"),
                                        backend::HttpResponse::json(201, backend::Json{{"data", c.data(id)}}));
    ringUp(tea());
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_TRUE(sold.success) << sold.toastText().toStdString();
    EXPECT_EQ(sold.invoiceId, id);
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    waitForBackgroundWork();
  }
}

// A record another till wrote (its data folder copied here) owes no prints on the cashier's word here, nor
// does one this till marked settled; this till's own does.
TEST_F(SaleLookProofTest, ARecordOfAnotherTillOrSettledBeforeOwesNoPrints) {
  loseOneTea();
  const std::optional<SaleInFlight> record = checkout().saleInFlight();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->device, QStringLiteral("till-a"));
  EXPECT_TRUE(container().read(attemptsForTest)->owesPrints(*record));

  // The same folder on another till.
  *till_ = QStringLiteral("till-b");
  restartProgram();
  const std::optional<SaleInFlight> copied = checkout().saleInFlight();
  ASSERT_TRUE(copied.has_value());
  EXPECT_FALSE(container().read(attemptsForTest)->owesPrints(*copied));

  // Back on its own till, marked settled by an earlier run.
  *till_ = QStringLiteral("till-a");
  restartProgram();
  EXPECT_TRUE(container().read(attemptsForTest)->owesPrints(*copied));
  const QString mark = QStringLiteral("pos_sale_settled_v1|") + saleScope().text() + QLatin1Char('|') + copied->userId;
  ASSERT_TRUE(container().read(sharedPreferencesProvider)->setStringList(mark, {copied->idempotencyKey}));
  EXPECT_FALSE(container().read(attemptsForTest)->owesPrints(*copied));
}

// The cashier's word that a record copied from another till is in Transactions closes it here, and prints
// nothing: its kitchen ticket and receipt were the other till's to print.
TEST_F(SaleLookProofTest, ACopiedRecordClosedByTheCashiersWordPrintsNothingHere) {
  const QString stored = loseOneTea();
  *till_ = QStringLiteral("till-b");
  restartProgram();
  waitForBackgroundWork();
  kitchenA_.clearJobs();
  kitchenB_.clearJobs();
  counter_.clearJobs();
  backend().clearRequests();
  const std::optional<SaleInFlight> copied = checkout().saleInFlight();
  ASSERT_TRUE(copied.has_value());
  runTask(checkout().decideSale(*copied, SaleDecision::stored));
  waitForBackgroundWork();
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  EXPECT_EQ(kitchenA_.jobs().size() + kitchenB_.jobs().size(), 0u) << "the kitchen got the order again";
  EXPECT_EQ(counter_.jobs().size(), 0u) << "a receipt was printed again";
  EXPECT_TRUE(requestsTo(QStringLiteral("invoices/") + stored + QStringLiteral("/print-json")).empty());
}

}  // namespace
}  // namespace orvo::test
