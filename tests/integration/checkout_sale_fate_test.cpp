// What the till does with a sale whose answer never came, where it reaches past the pay press: a draft or
// an unpaid bill of its order, the kitchen memory of what stays of it, a back end that forgot its keys or a
// proxy that dropped or answered in its place, an answer naming another invoice, a record the disk would not
// remove, a back end whose invoice ids do not grow, and the words the cashier reads. Against the local back
// end over HTTP; the sale is never stored twice and the kitchen gets each line once.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

#include "backend/routes/invoice_answer_faults.h"
#include "checkout_fixture.h"
#include "kitchen_gate.h"
#include "core/config/api_config.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "features/pos/checkout/sale_attempts.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "platform/async/clock.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using backend::LostInvoiceAnswer;

const QString kCompany = QStringLiteral("1");
const QString kBranch = QStringLiteral("1");

class CheckoutSaleFateTest : public CheckoutFixture {
protected:
  void SetUp() override {
    invoiceAnswerLimit_ = 8000ms;
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    runTask(container().read(posCatalogRepositoryProvider)->upsertProducts(kScopeA, {tea(), cake(), water()}));
  }

  static SaleScope saleScope() { return SaleScope{ApiConfig::baseUrl(), kCompany, kBranch}; }
  void hearKeys(bool heard = true) { container().read(saleInFlightStoreProvider)->rememberKeysHeard(saleScope(), heard); }

  void loseNextAnswer(const char* action) {
    backend::loseNextInvoiceAnswer(backend(), kCompany, kBranch, QString::fromLatin1(action), LostInvoiceAnswer::drop);
  }

  int issuedInvoices() {
    int count = 0;
    for (const backend::Json& row : invoices()) {
      if (row.value("draft", false) == false) ++count;
    }
    return count;
  }
  int openDrafts() { return static_cast<int>(invoices().size()) - issuedInvoices(); }
  QString newestInvoiceId() { return QString::number(invoices().back().value("id", qint64(0))); }
  int kitchenJobs() { return static_cast<int>(kitchenA_.jobs().size() + kitchenB_.jobs().size()); }
  std::optional<QString> lastInvoice() { return container().read(lastInvoiceStorageProvider)->read(); }

  size_t receiptsOf(const QString& invoiceId) {
    return requestsTo(QStringLiteral("invoices/") + invoiceId + QStringLiteral("/print-json")).size();
  }

  // A tea and a cake at the table, as a dine-in order.
  void ringUpTableOrder(const QString& tableId) {
    selectOrderType(QStringLiteral("1"));
    container().notifier(posOrderTypesProvider).selectTable(table(tableId));
    cart().addProduct(tea());
    cart().addProduct(cake());
  }
  void ringUpOneTea() {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(tea());
  }
  QString sellOneTea() {
    ringUpOneTea();
    const PosCheckoutResult sold = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_TRUE(sold.success) << sold.toastText().toStdString();
    waitForBackgroundWork();
    return sold.invoiceId.value_or(QString());
  }

  // The cashier, having checked Transactions, answers the question the last press asked.
  void cashierAnswers(SaleDecision decision) {
    std::optional<SaleInFlightRecovery> asked = checkout().takeUnclearAtPress();
    ASSERT_TRUE(asked.has_value() && asked->sale.has_value()) << "nothing was asked";
    runTask(checkout().decideSale(*asked->sale, decision));
  }

  void changeRecord(const std::function<void(SaleInFlight&)>& change) {
    const std::shared_ptr<SaleInFlightStore> store = container().read(saleInFlightStoreProvider);
    const QList<SaleInFlight> records = store->readBranch(saleScope());
    ASSERT_EQ(records.size(), 1);
    SaleInFlight record = records.front();
    change(record);
    store->write(record);
  }

  static QString allText(const PosCheckoutResult& result) { return result.message.value_or(QString()); }
};

// A table's order paid with its answer lost (stored), then saved as a draft or printed as an unpaid bill: the
// save settles the earlier sale first, so no draft of that order is left open to be paid a second time, and
// the kitchen has each line once. Whether keys are kept or not, an invoice that may be the sale is the
// cashier's to confirm.
TEST_F(CheckoutSaleFateTest, AnOrderWhoseAnswerWasLostNeverBecomesADraftToSellAgain) {
  struct Case {
    const char* name;
    bool unpaidBill;
    bool keys;
  };
  const Case cases[] = {
      {"save draft, keys ignored", false, false},
      {"save draft, keys kept", false, true},
      {"unpaid bill, keys kept", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hearKeys(c.keys);
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
    selectOrderType(QStringLiteral("1"));
    container().notifier(posOrderTypesProvider).selectTable(table(QStringLiteral("6")));
    cart().addProduct(tea());
    cart().addProduct(cake());
    const int issuedBefore = issuedInvoices();
    const int draftsBefore = openDrafts();
    loseNextAnswer("create");
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    ASSERT_EQ(issuedInvoices(), issuedBefore + 1) << "the back end stored the sale";
    const QString stored = newestInvoiceId();
    waitForBackgroundWork();
    backend().clearRequests();

    const PosCheckoutResult saved =
        runTask(c.unpaidBill ? checkout().printUnpaidBill() : checkout().saveDraft());
    EXPECT_FALSE(saved.success);
    EXPECT_TRUE(saved.asksAboutEarlierSale) << allText(saved).toStdString();
    EXPECT_TRUE(allText(saved).contains(listedName(stored))) << allText(saved).toStdString();
    EXPECT_TRUE(creates().empty()) << "nothing of the order was sent before the earlier sale was settled";
    EXPECT_EQ(openDrafts(), draftsBefore) << "the order became a draft while its sale may be stored";

    cashierAnswers(SaleDecision::stored);
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    EXPECT_FALSE(container().read(posOrderTypesProvider).hasActiveDraft());
    const PosCheckoutResult again = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(again.success);
    EXPECT_FALSE(allText(again).contains(QStringLiteral("press pay again"))) << allText(again).toStdString();
    waitForBackgroundWork();
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
    EXPECT_EQ(openDrafts(), draftsBefore) << "a draft of the stored order stays open, unpaid";
    ORVO_WAIT_EQ(kitchenJobs(), 2);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
    container().notifier(cartProvider).voidOrder();
    container().notifier(posOrderTypesProvider).clearTableSession();
  }
}

// Another cart after a start that could not check, stored once its earlier sale is known: the cashier is told
// what the stored sale held, so that the same order rung up again is not sold as a new one unawares.
TEST_F(CheckoutSaleFateTest, AnotherCartAfterAStoredSaleIsToldWhatThatSaleHeld) {
  hearKeys();
  ringUpOneTea();
  // Refused by a server error: nothing stored.
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), 500, backend::Json{{"message", "Server Error"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  ASSERT_TRUE(checkout().saleInFlight().has_value());
  // The cashier rings the same order up again in a new cart.
  container().notifier(cartProvider).voidOrder();
  ringUpOneTea();
  const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(press.success);
  const QString stored = newestInvoiceId();
  EXPECT_EQ(allText(press), tr(QStringLiteral("pos.checkout.in_flight.completed_another_order"),
                               {{QStringLiteral("invoice"), namedAsListed(stored)}, {QStringLiteral("lines"), QStringLiteral("1 × Tea")}}));
  EXPECT_TRUE(allText(press).contains(QStringLiteral("1 × Tea"))) << allText(press).toStdString();
  EXPECT_FALSE(allText(press).contains(QStringLiteral("never reached"))) << allText(press).toStdString();
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "this cart was not sent";
}

// A tea sent by the Kitchen button, its sale's answer lost (stored), a second tea added: once the stored order
// is closed the new tea stays, and paying it sends it to the kitchen. The cart's kitchen memory moved with
// the sale, whether the cashier's word or the key's answer named it stored.
TEST_F(CheckoutSaleFateTest, ALineAddedAfterALostAnswerReachesTheKitchen) {
  struct Case {
    const char* name;
    bool keys;
    bool draft;  // the order continues a draft: the key's answer to its issue names the sale
  };
  const Case cases[] = {
      {"new invoice, keys ignored", false, false},
      {"new invoice, keys kept", true, false},
      {"continued draft, keys kept", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hearKeys(c.keys);
    ringUpOneTea();
    if (c.draft) {
      ASSERT_TRUE(runTask(checkout().printUnpaidBill()).success);
      waitForBackgroundWork();
    }
    ASSERT_EQ(runTask(checkout().printCartKot()).kitchenItemsSent, 1);
    ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1u);
    kitchenA_.clearJobs();
    loseNextAnswer(c.draft ? "issue" : "create");
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const int issuedAfterLost = issuedInvoices();
    cart().addProduct(tea());

    const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(press.success);
    if (!c.draft) cashierAnswers(SaleDecision::stored);
    ASSERT_EQ(container().read(cartProvider).lines.size(), 1);
    EXPECT_EQ(container().read(cartProvider).lines.front().quantity, 1.0) << "only the tea added since stays";
    waitForBackgroundWork();
    EXPECT_EQ(kitchenA_.jobs().size(), 0u) << "the stored tea was already in the kitchen";

    const PosCheckoutResult paid = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(paid.success) << paid.toastText().toStdString();
    EXPECT_EQ(issuedInvoices(), issuedAfterLost + 1);
    waitForBackgroundWork();
    ORVO_WAIT_EQ(kitchenA_.jobs().size(), 1u);
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    kitchenA_.clearJobs();
  }
}

// Keys heard, the answer lost with the sale stored; then the back end forgets its keys, or a proxy dropped
// the key of the lost request: the next press looks first and asks about what it found, never sending the
// sale again. A record older than a key lives is never sent again either, found or not.
TEST_F(CheckoutSaleFateTest, ASaleIsNotSentAgainUnderAKeyTheBackEndMayNoLongerHold) {
  enum class Loss { keysForgotten, keyDropped };
  for (const Loss loss : {Loss::keysForgotten, Loss::keyDropped}) {
    SCOPED_TRACE(loss == Loss::keysForgotten ? "keys forgotten" : "key dropped by a proxy");
    sellOneTea();
    hearKeys();
    ringUpOneTea();
    if (loss == Loss::keyDropped) backend::dropNextSaleKeyHeader(backend(), kCompany, kBranch, QStringLiteral("create"));
    loseNextAnswer("create");
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const int issuedBefore = issuedInvoices();
    const QString stored = newestInvoiceId();
    if (loss == Loss::keysForgotten) backend::forgetIdempotencyKeys(backend(), kCompany, kBranch);
    backend().clearRequests();

    const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(press.success);
    EXPECT_TRUE(press.asksAboutEarlierSale) << allText(press).toStdString();
    EXPECT_TRUE(allText(press).contains(listedName(stored))) << allText(press).toStdString();
    EXPECT_TRUE(creates().empty()) << "sent again under a key the back end may not hold";
    EXPECT_EQ(issuedInvoices(), issuedBefore) << "stored twice";
    cashierAnswers(SaleDecision::stored);
    waitForBackgroundWork();
  }

  // A sale never stored (a server error), its record three days old: looked up, never sent again, even
  // with no invoice of the branch that fits it (an order sold nowhere else: a water).
  hearKeys();
  selectOrderType(QStringLiteral("2"));
  cart().addProduct(water());
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), 500, backend::Json{{"message", "Server Error"}});
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  changeRecord([](SaleInFlight& record) { record.startedAt = systemClock().now().toUTC().addDays(-3); });
  backend().clearRequests();
  const QList<SaleInFlight> waiting = checkout().waitingSales();
  ASSERT_EQ(waiting.size(), 1);
  const SaleInFlightRecovery settled = runTask(checkout().settleSale(waiting.front()));
  EXPECT_EQ(settled.outcome, SaleInFlightRecovery::Outcome::unclear);
  EXPECT_TRUE(creates().empty()) << "a three days old record was sent again";
}

// A fresh answer (no replay) naming another invoice is not this sale: nothing is named stored, no receipt of
// the other invoice prints, and the sale stays open for the next press to check.
TEST_F(CheckoutSaleFateTest, AFreshAnswerNamingAnotherInvoiceIsNotTakenForTheSale) {
  const QString earlier = sellOneTea();
  const backend::Json* other = invoice(earlier);
  ASSERT_NE(other, nullptr);
  const backend::Json otherInvoice = *other;
  counter_.clearJobs();
  ringUpOneTea();
  cart().addProduct(cake());
  const int issuedBefore = issuedInvoices();
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), backend::createdAnswerNaming(otherInvoice));
  backend().clearRequests();

  const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(press.success) << allText(press).toStdString();
  EXPECT_EQ(allText(press), tr(QStringLiteral("pos.checkout.in_flight.answered_other"),
                               {{QStringLiteral("invoices"), invoiceNumbersText({earlier})}}));
  EXPECT_EQ(container().read(cartProvider).lines.size(), 2) << "the cart stays";
  EXPECT_TRUE(checkout().saleInFlight().has_value()) << "the sale's record went on another invoice's answer";
  EXPECT_EQ(issuedInvoices(), issuedBefore);
  waitForBackgroundWork();
  EXPECT_EQ(receiptsOf(earlier), 0u) << "another invoice's receipt printed";
  EXPECT_EQ(lastInvoice(), earlier);
}

// A JSON refusal counts as the back end's only when it names the sale's key back, as this back end does on
// every keyed answer: a proxy's JSON 422 after the back end stored the sale leaves it open (the next press
// does not store it again), while the back end's own 422 says it was not stored.
TEST_F(CheckoutSaleFateTest, OnlyTheBackEndsOwnRefusalSaysASaleWasNotStored) {
  struct Case {
    const char* name;
    bool proxy;  // the answer is a proxy's, after the back end stored the sale
  };
  for (const Case& c : {Case{"a proxy's 422 after storing", true}, Case{"the back end's own 422", false}}) {
    SCOPED_TRACE(c.name);
    hearKeys();
    ringUpOneTea();
    const int issuedBefore = issuedInvoices();
    const backend::Json refusal{{"message", "The given data was invalid."}, {"errors", {{"items", {"Invalid."}}}}};
    if (c.proxy) {
      backend::answerNextSaleAfterStoring(backend(), kCompany, kBranch, QStringLiteral("create"),
                                          backend::HttpResponse::json(422, refusal));
    } else {
      backend().refuseNext("POST", branchResourcePath(QStringLiteral("invoices")), 422, refusal);
    }
    const PosCheckoutResult first = runTask(checkout().completeSale(QStringLiteral("cash")));
    EXPECT_FALSE(first.success);
    EXPECT_EQ(issuedInvoices(), issuedBefore + (c.proxy ? 1 : 0));
    EXPECT_EQ(checkout().saleInFlight().has_value(), c.proxy);
    backend().clearRequests();
    const PosCheckoutResult second = runTask(checkout().completeSale(QStringLiteral("cash")));
    if (c.proxy) {
      EXPECT_FALSE(second.success);
      EXPECT_TRUE(second.asksAboutEarlierSale) << allText(second).toStdString();
      EXPECT_TRUE(creates().empty());
      EXPECT_EQ(issuedInvoices(), issuedBefore + 1) << "stored twice";
      cashierAnswers(SaleDecision::stored);
    } else {
      EXPECT_TRUE(second.success) << allText(second).toStdString();
      EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    }
    waitForBackgroundWork();
  }
}

// A back end whose ids do not grow (restored or replaced): the sale stored under an id below the newest the
// till knew, in the same second, is still found by the time it was stored, and shown to the second.
TEST_F(CheckoutSaleFateTest, TheLookupIsBoundedByTimeNotByInvoiceIds) {
  backend::dropNextSaleKeyHeader(backend(), kCompany, kBranch, QStringLiteral("create"), 10);
  const QString known = sellOneTea();
  ringUpOneTea();
  loseNextAnswer("create");
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  // The stored sale gets an id below the known one, and the known one's time.
  backend::Json& stored = invoices().back();
  const backend::Json* before = invoice(known);
  ASSERT_NE(before, nullptr);
  stored["created_at"] = before->value("created_at", std::string());
  stored["id"] = 3;
  restartProgram();
  backend().clearRequests();

  const SaleInFlightRecovery asked = runTask(checkout().recoverSaleInFlight());
  ASSERT_EQ(asked.outcome, SaleInFlightRecovery::Outcome::unclear);
  ASSERT_EQ(asked.candidates.size(), 1) << "a sale stored below a known id was not looked at";
  EXPECT_EQ(asked.candidates.front().id, QStringLiteral("3"));
  EXPECT_TRUE(creates().empty());

  // Identical sales a few seconds apart are told apart by their times to the second.
  SaleCandidate first{QStringLiteral("10"), QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9), QTimeZone::utc()), 11.5, {}};
  SaleCandidate second = first;
  second.id = QStringLiteral("11");
  second.at = first.at.addSecs(7);
  const QString text = saleCandidatesText({first, second});
  EXPECT_TRUE(text.contains(first.at.toLocalTime().toString(QStringLiteral("HH:mm:ss")))) << text.toStdString();
  EXPECT_TRUE(text.contains(second.at.toLocalTime().toString(QStringLiteral("HH:mm:ss")))) << text.toStdString();
}

// The words after a refused request and after a proxy's page: no "never reached the server" for a request
// the back end answered, and no raw page in the toast.
TEST_F(CheckoutSaleFateTest, TheCashierReadsOnlyWhatTheTillKnows) {
  hearKeys();
  // A different order each time: an identical one stored minutes before would be a candidate to ask about.
  const std::pair<int, Product> cases[] = {{500, tea()}, {408, cake()}, {429, water()}};
  for (const auto& [status, product] : cases) {
    SCOPED_TRACE(status);
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(product);
    backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")), status, backend::Json{{"message", "Busy."}});
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    const PosCheckoutResult again = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(again.success) << allText(again).toStdString();
    EXPECT_FALSE(allText(again).contains(QStringLiteral("never reached"))) << allText(again).toStdString();
    waitForBackgroundWork();
  }

  ringUpOneTea();
  backend().failNext("POST", branchResourcePath(QStringLiteral("invoices")),
                     backend::HttpResponse::text(502, QStringLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>")));
  const PosCheckoutResult page = runTask(checkout().completeSale(QStringLiteral("cash")));
  EXPECT_FALSE(page.success);
  EXPECT_FALSE(page.toastText().contains(QStringLiteral("<html"))) << page.toastText().toStdString();
  EXPECT_TRUE(page.toastText().startsWith(
      tr(QStringLiteral("pos.checkout.answer_not_from_server"), {{QStringLiteral("status"), QStringLiteral("502")}})))
      << page.toastText().toStdString();
}

// A table's draft whose issue got a proxy's page (not stored), then the program restarts and the cashier opens
// the draft again from Transactions: the press learns the issue was not stored and sells the draft it is
// on. No second copy of the order is put back in a tab of its own, to be paid twice or left behind.
TEST_F(CheckoutSaleFateTest, ADraftOpenedAgainIsTheOrderOfItsIssueThatWasNotStored) {
  for (const bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "keys kept" : "keys ignored");
    hearKeys(keys);
    ringUpTableOrder(keys ? QStringLiteral("7") : QStringLiteral("6"));
    const int draftsBefore = openDrafts();
    ASSERT_TRUE(runTask(checkout().saveDraft()).success);
    const QString draftId = newestInvoiceId();
    ASSERT_EQ(openDrafts(), draftsBefore + 1);
    ASSERT_TRUE(runTask(container().read(posOrderLoaderProvider)->loadDraftInvoice(draftId)).success);
    const int issuedBefore = issuedInvoices();
    backend().failNext("POST", branchResourcePath(QStringLiteral("invoices/") + draftId + QStringLiteral("/issue")),
                       backend::HttpResponse::text(502, QStringLiteral("<html><body>Bad Gateway</body></html>")));
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    ASSERT_TRUE(checkout().saleInFlight().has_value());
    waitForBackgroundWork();
    restartProgram();

    ASSERT_TRUE(runTask(container().read(posOrderLoaderProvider)->loadDraftInvoice(draftId)).success);
    const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
    waitForBackgroundWork();
    if (!press.success) {
      // The press settled the earlier issue and stopped there: the next one sells the draft.
      ASSERT_TRUE(runTask(checkout().completeSale(QStringLiteral("cash"))).success) << allText(press).toStdString();
    }
    waitForBackgroundWork();
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    EXPECT_EQ(openDrafts(), draftsBefore);
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    for (const PosOrderTab& tab : container().read(posOrderTabsProvider).tabs) {
      EXPECT_TRUE(tab.snapshot.lines.isEmpty()) << "a copy of the paid order is left in a tab";
    }
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
  }
}

class CheckoutSlowKitchenTest : public CheckoutSaleFateTest {
protected:
  void SetUp() override {
    extraOverrides_.push_back(posPrintServiceProvider.overrideWith([gate = gate_](Ref& ref) {
      return std::shared_ptr<PosPrintService>(std::make_shared<GatedKitchenTickets>(ref, gate));
    }));
    CheckoutSaleFateTest::SetUp();
  }
  void TearDown() override {
    gate_->open();
    CheckoutSaleFateTest::TearDown();
  }
  std::shared_ptr<KitchenGate> gate_ = std::make_shared<KitchenGate>();
};

// A table's draft paid with its answer lost (stored) while the ticket the press sent for the draft is still
// on its way: the press that learns the sale is stored sends the kitchen only what that ticket did not hold,
// so each line reaches the kitchen once however slow the ticket.
TEST_F(CheckoutSlowKitchenTest, ATicketStillOnItsWayWhenItsSaleIsKnownStoredIsNotSentAgain) {
  for (const bool keys : {true, false}) {
    SCOPED_TRACE(keys ? "keys kept" : "keys ignored");
    hearKeys(keys);
    ringUpTableOrder(keys ? QStringLiteral("7") : QStringLiteral("6"));
    ASSERT_TRUE(runTask(checkout().printUnpaidBill()).success);
    waitForBackgroundWork();
    ASSERT_EQ(kitchenJobs(), 0) << "an unpaid bill sends nothing to the kitchen";
    const int issuedBefore = issuedInvoices();

    gate_->shut = true;
    loseNextAnswer("issue");
    ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
    ASSERT_EQ(issuedInvoices(), issuedBefore + 1) << "the back end stored the sale";
    ASSERT_GT(checkout().backgroundJobCount(), 0) << "the draft's ticket is on its way";

    runTask(checkout().completeSale(QStringLiteral("cash")));
    if (!keys) cashierAnswers(SaleDecision::stored);
    gate_->open();
    waitForBackgroundWork();
    EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
    EXPECT_EQ(issuedInvoices(), issuedBefore + 1);
    ORVO_WAIT_TRUE(kitchenJobs() >= 2 && kitchenA_.openConnections() == 0 && kitchenB_.openConnections() == 0);
    EXPECT_EQ(kitchenJobs(), 2) << "a line reached the kitchen twice";
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("ka"))), QStringList{QStringLiteral("1 x Tea")});
    EXPECT_EQ(itemLines(lastTicketsByPrinter().value(QStringLiteral("kb"))), QStringList{QStringLiteral("1 x Cake")});
    EXPECT_TRUE(container().read(cartProvider).lines.isEmpty());
    kitchenA_.clearJobs();
    kitchenB_.clearJobs();
  }
}

// The device refuses the removal of a settled record: the close question does not list it as a sale whose
// answer never came but as a settled one while the disk refuses its mark too, and once a write gets through, the next start neither asks about it nor prints its
// kitchen tickets, receipt or drawer again.
class CheckoutSettledRecordTest : public CheckoutSaleFateTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    preferencesFile_ = folder_.filePath(QStringLiteral("preferences.json"));
    CheckoutSaleFateTest::SetUp();
  }
  QTemporaryDir folder_;
};

TEST_F(CheckoutSettledRecordTest, ASettledRecordTheDiskKeptIsNeverTakenForAnUnsettledOne) {
  sellOneTea();
  ringUpOneTea();
  loseNextAnswer("create");
  ASSERT_FALSE(runTask(checkout().completeSale(QStringLiteral("cash"))).success);
  const std::optional<SaleInFlight> record = checkout().saleInFlight();
  ASSERT_TRUE(record.has_value());
  const QString lock = preferencesFile_ + QStringLiteral(".lock");
  ASSERT_TRUE(QDir().mkpath(lock)) << "every preference write now fails";
  const PosCheckoutResult press = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(press.asksAboutEarlierSale) << allText(press).toStdString();
  cashierAnswers(SaleDecision::stored);
  waitForBackgroundWork();
  EXPECT_EQ(checkout().saleInFlight(), std::nullopt);
  EXPECT_TRUE(checkout().unsavedSales().isEmpty()) << "the close question lists a settled sale as unanswered";
  // The disk keeps the record and refuses its mark: closing now would bring it back, so the close question
  // says it is settled.
  const QList<SaleInFlight> settledUnmarked = checkout().settledSalesNotRecorded();
  ASSERT_EQ(settledUnmarked.size(), 1);
  EXPECT_EQ(settledUnmarked.front().idempotencyKey, record->idempotencyKey);

  // The disk takes writes again before the program closes; the record is on disk as a copy of the folder
  // made meanwhile would hold it.
  ASSERT_TRUE(QDir().rmdir(lock));
  EXPECT_TRUE(checkout().unsavedSales().isEmpty());
  EXPECT_TRUE(checkout().settledSalesNotRecorded().isEmpty()) << "the disk took the removal and the mark";
  container().read(saleInFlightStoreProvider)->write(*record);
  // What the cashier's word owed has reached the printers before they are emptied: the kitchen (after the
  // first sale's ticket) and the drawer (after the first sale's receipt and drawer).
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 2u);
  ORVO_WAIT_EQ(counter_.jobs().size(), 3u);
  counter_.clearJobs();
  kitchenA_.clearJobs();
  restartProgram();
  backend().clearRequests();
  EXPECT_EQ(runTask(checkout().recoverSaleInFlight()).outcome, SaleInFlightRecovery::Outcome::none);
  EXPECT_TRUE(checkout().waitingSales().isEmpty());
  EXPECT_TRUE(container().read(saleInFlightStoreProvider)->readBranch(saleScope()).isEmpty()) << "the settled record stays";
  waitForBackgroundWork();
  EXPECT_EQ(kitchenA_.jobs().size(), 0u) << "the kitchen got the settled sale again";
  EXPECT_EQ(counter_.jobs().size(), 0u) << "the drawer or the receipt again";
  EXPECT_TRUE(creates().empty());
}

}  // namespace
}  // namespace orvo::test
