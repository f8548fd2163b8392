// What keeps a cashier session from closing: the local reasons (a cart with lines, an order continuing a
// draft, open order tabs) and the open invoices the back end names, with their release and payment.
#include <gtest/gtest.h>

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/api_exception.h"
#include "core/utils/money.h"
#include "platform/l10n/translation_loader.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/services/pos_session_close_blockers.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// Answers the split-payment dialog as queued; remembers what it was shown.
class ScriptedSessionDialogs final : public PosSessionDialogs {
public:
  // Empty by default, which the code under test takes as the cashier cancelling; a test fills it
  // before a call that should go through.
  std::optional<SplitPaymentResult> splitAnswer;
  // Holds the pair and the amount due of each request in call order, including those answered with
  // a cancel. An empty list therefore shows that the dialog was not opened.
  std::vector<std::pair<SplitPaymentPair, double>> splitCalls;

  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext>, bool, std::function<bool(const QString&)>) override {
    co_return false;
  }
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext>, SplitPaymentPair pair,
                                                              double amountDue) override {
    splitCalls.emplace_back(pair, amountDue);
    co_return splitAnswer;
  }
};

OpenInvoiceBlocker blockerOf(qint64 invoiceId, std::optional<double> amount) {
  OpenInvoiceBlocker blocker;
  blocker.invoiceId = invoiceId;
  blocker.ref = QStringLiteral("R") + QString::number(invoiceId);
  blocker.amount = amount;
  return blocker;
}

// Turns the outcome of a call into text that can be compared. Only ApiException is caught: another
// exception type leaves this function and fails the test. A call that throws nothing gives "(no
// failure)", which matches none of the expected messages, so a missing error shows up as a failed
// comparison.
QString failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ApiException& e) {
    return e.message();
  }
  return QStringLiteral("(no failure)");
}

class CloseBlockersTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    // The override has to be in place before restart(), so that the container the tests read
    // afterwards hands out sessionDialogs_. The object itself already exists here, because its
    // member initialiser runs before SetUp.
    extraOverrides_ = {posSessionDialogsProvider.overrideWithValue(sessionDialogs_)};
    restart();
    signInWithCatalogue();
    container().read(posOperationalStorageProvider)
        ->setTerminal(QStringLiteral("1"), QStringLiteral("1"), TerminalRecord{1, QStringLiteral("Front Counter"), std::nullopt});
    ORVO_WAIT_TRUE(!container().read(posSessionProvider).isLoading);
  }

  // Opens a session on the back end and in the state.
  qint64 openSession() {
    runTask(container().notifier(posSessionProvider).openSession(std::nullopt, 100));
    return *container().read(posSessionProvider).info.cashierSessionId;
  }
  // The branch offers only these payment methods (the list on screen follows).
  void offerMethods(std::initializer_list<const char*> keys) {
    backend::Json methods = backend::Json::array();
    int id = 1;
    for (const char* key : keys) methods.push_back({{"id", id++}, {"method", key}, {"name", key}});
    records("payment_methods") = methods;
    runTask(container().notifier(posPaymentMethodsProvider).refreshFromApi());
  }
  // Points into the back end's own data, so writing through it changes later answers and reading
  // it shows what a request has left behind.
  backend::Json* invoice(int id) { return backend().data().findRecord("1", "1", "invoices", QString::number(id)); }

  std::shared_ptr<ScriptedSessionDialogs> sessionDialogs_ = std::make_shared<ScriptedSessionDialogs>();
};

// The draft is set before the cart gets a line, yet the cart's sentence comes first in the joined
// message: the order is fixed by the builder and does not follow what happened first. With no
// reason at all the result is nullopt, not an empty string.
TEST_F(CloseBlockersTest, TheLocalReasonsCartFirst) {
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()), std::nullopt);
  PosOrderTypesNotifier& order = container().notifier(posOrderTypesProvider);
  order.setDraftInvoiceId(QStringLiteral("   "));
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()), std::nullopt) << "a draft id of blanks is no draft";
  order.setDraftInvoiceId(QStringLiteral("9001"));
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()), tr(QStringLiteral("pos.session.close_blocked_draft")));
  cart().addProduct(product(QStringLiteral("Hummus")));
  EXPECT_EQ(buildSessionCloseClientBlockerMessage(container()),
            tr(QStringLiteral("pos.session.close_blocked_cart")) + QLatin1Char(' ') +
                tr(QStringLiteral("pos.session.close_blocked_draft")));
}

TEST_F(CloseBlockersTest, OpenTabsAreListedWithTheirOrders) {
  PosOrderTabsNotifier& tabs = container().notifier(posOrderTabsProvider);
  EXPECT_TRUE(buildOrderTabCloseBlockers(container()).empty()) << "one tab never blocks";
  // With two tabs both get a row, including the one that did not block on its own, and the tab
  // just added is the live one. Titles count from 1, so rows[1] is titled with index 2.
  tabs.addTab();
  std::vector<OrderTabCloseBlocker> rows = buildOrderTabCloseBlockers(container());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(formatOrderTabCloseBlockerTitle(rows[0]), tr(QStringLiteral("pos.session.order_tabs_row"), {{"index", 1}}));
  EXPECT_EQ(formatOrderTabCloseBlockerTitle(rows[1]), tr(QStringLiteral("pos.session.order_tabs_row_live"), {{"index", 2}}));
  EXPECT_EQ(formatOrderTabCloseBlockerDetail(rows[0]), tr(QStringLiteral("pos.session.order_tabs_row_empty")));

  // The live order is taken as it stands: half a hummus and two waters on table 2, continuing a draft.
  const Product hummus = product(QStringLiteral("Hummus"));
  cart().addProduct(hummus);
  cart().updateLineQuantity(cartState().lines.first().id, 0.5);
  const Product water = product(QStringLiteral("Bottled Water"));
  cart().addProduct(water);
  // New lines go to the front of the cart, so first() now means the water; the hummus keeps its
  // 0.5.
  cart().updateLineQuantity(cartState().lines.first().id, 2);
  PosOrderTypesNotifier& order = container().notifier(posOrderTypesProvider);
  order.selectTable(PosTable{.id = QStringLiteral("2"), .name = QStringLiteral("Table 2"), .draftInvoiceId = QStringLiteral("9001")});
  order.setDraftInvoiceId(QStringLiteral("9001"));
  rows = buildOrderTabCloseBlockers(container());
  // The quantities add up to 0.5 + 2 = 2.5 and the row must show 3, which is neither the number of
  // lines nor the bare sum. The parts stand in a fixed order: items, total, table, draft.
  const QString expected = QStringList{tr(QStringLiteral("pos.session.order_tabs_items"), {{"count", 3}}),
                                       formatSar(cartState().total()),
                                       tr(QStringLiteral("pos.session.order_tabs_table"), {{"table", "Table 2"}}),
                                       tr(QStringLiteral("pos.session.order_tabs_draft"))}
                               .join(QStringLiteral(" · "));
  EXPECT_EQ(formatOrderTabCloseBlockerDetail(rows[1]), expected);
}

TEST_F(CloseBlockersTest, ReleasingADraftFreesItsTable) {
  const auto watch = container().listen(posTableStatusProvider, [](auto, auto) {});
  runTask(container().notifier(posTableStatusProvider).refreshNow());
  // Reads the provider again on each call, so the same lambda shows the table before and after the
  // release. If table 2 is absent it returns a default PosTable.
  const auto tableTwo = [this] {
    for (const PosTable& table : container().read(posTableStatusProvider).tables) {
      if (table.id == QLatin1String("2")) return table;
    }
    return PosTable{};
  };
  ASSERT_TRUE(isPosTableOccupied(tableTwo()));

  runTask(releaseOpenInvoiceBlockerRow(container(), blockerOf(9001, 43.7)));
  const backend::Json released = *invoice(9001);
  EXPECT_TRUE(released["tag_id"].is_null());
  EXPECT_TRUE(released.value("draft", false)) << "the bill stays open as a draft";
  EXPECT_EQ(released["items"].size(), 2u);
  EXPECT_FALSE(isPosTableOccupied(tableTwo())) << "the board is refreshed";

  // An irn without an invoiceId is not enough to release a draft; the call fails with a message
  // for the cashier.
  OpenInvoiceBlocker noId;
  noId.irn = QStringLiteral("1004");
  EXPECT_EQ(failureOf([&] { runTask(releaseOpenInvoiceBlockerRow(container(), noId)); }),
            QStringLiteral("Could not find this draft. Try Tables → Release, or close session anyway."));
}

TEST_F(CloseBlockersTest, WithOneMethodTheBranchsOwnMethodPaysItAll) {
  const qint64 session = openSession();
  offerMethods({"mada"});
  runTask(payOpenInvoiceBlockerRow(view_, container(), blockerOf(2, 295)));
  EXPECT_TRUE(sessionDialogs_->splitCalls.empty());
  const auto paid = requestsTo(branchPath("invoices") + QStringLiteral("/2/pay"));
  ASSERT_EQ(paid.size(), 1u);
  // The whole object is compared, so an extra key such as "payments" would fail here: a payment
  // without a split must leave that key out.
  EXPECT_EQ(*paid[0].json, (backend::Json{{"payment_status", "close"}, {"payment_method", "mada"}, {"cashier_session_id", session}}));
  EXPECT_EQ((*invoice(2))["payment_status"], "close");
}

TEST_F(CloseBlockersTest, WithCashAndCardTheSplitDialogDecides) {
  const qint64 session = openSession();
  offerMethods({"card", "cash", "mada"});

  // Cancelled: nothing is paid.
  EXPECT_EQ(failureOf([&] { runTask(payOpenInvoiceBlockerRow(view_, container(), blockerOf(2, 295))); }),
            QStringLiteral("Payment cancelled."));
  ASSERT_EQ(sessionDialogs_->splitCalls.size(), 1u);
  // Cash comes first in the pair although the branch lists card first, and mada is left out.
  EXPECT_EQ(sessionDialogs_->splitCalls[0].first, (SplitPaymentPair{QStringLiteral("cash"), QStringLiteral("card")}));
  EXPECT_EQ(sessionDialogs_->splitCalls[0].second, 295);
  EXPECT_TRUE(requestsTo(branchPath("invoices") + QStringLiteral("/2/pay")).empty());

  // A split: the rows go with the payment. The amount comes from the invoice when the row has none.
  (*invoice(2))["total_incl_vat"] = 295.0;
  // The parts add up to the amount due, 95 + 200 = 295. The second row says "debit" where the
  // dialog was given "card", which shows that the rows are passed on as the dialog returned them.
  const backend::Json rows = {{{"payment_method", "cash"}, {"amount", 95}}, {{"payment_method", "debit"}, {"amount", 200}}};
  sessionDialogs_->splitAnswer = SplitPaymentResult{QStringLiteral("cash"), rows, 100.0};
  // An amount of 0 counts as missing, so the 295 just written to the invoice is what the dialog
  // gets.
  runTask(payOpenInvoiceBlockerRow(view_, container(), blockerOf(2, 0)));
  EXPECT_EQ(sessionDialogs_->splitCalls.back().second, 295);
  const auto paid = requestsTo(branchPath("invoices") + QStringLiteral("/2/pay"));
  ASSERT_EQ(paid.size(), 1u);
  // payment_method is the first value of the dialog's result; its last value, 100.0, does not
  // appear in the request.
  EXPECT_EQ(*paid[0].json, (backend::Json{{"payment_status", "close"},
                                          {"payment_method", "cash"},
                                          {"cashier_session_id", session},
                                          {"payments", rows}}));

  // The view went away while deciding: nothing is paid.
  view_->mounted = false;
  runTask(payOpenInvoiceBlockerRow(view_, container(), blockerOf(5, 15)));
  // The count stays at 2, one for the cancelled call and one for the paid one, so the dialog is
  // not opened for an unmounted view. The call also ends without an exception, unlike a cancelled
  // dialog.
  EXPECT_EQ(sessionDialogs_->splitCalls.size(), 2u);
}

TEST_F(CloseBlockersTest, PaymentsThatCannotGoAhead) {
  const struct {
    const char* name;
    bool openSession;
    OpenInvoiceBlocker blocker;
    bool invoiceLookupFails;
    const char* message;
  } cases[] = {
      {"no open session", false, blockerOf(2, 295), false, "Open a cashier session first."},
      {"no id to act on", true, OpenInvoiceBlocker{}, false,
       "Could not resolve this invoice. Pay from Transactions or close session anyway."},
      {"no amount and the invoice cannot be read", true, blockerOf(2, std::nullopt), true, "Invalid invoice amount."},
  };
  // The cases share one container and run in order. The one without a session has to come first,
  // because a session opened for a later case stays open for the rest.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.openSession && !container().read(posSessionProvider).info.isOpen) openSession();
    // Without an amount in the row the invoice is looked up; the 500 makes that lookup fail, which
    // must surface as an invalid amount and not as the server error.
    if (c.invoiceLookupFails) backend().failNext("GET", branchPath("invoices") + QStringLiteral("/2"), 500);
    EXPECT_EQ(failureOf([&] { runTask(payOpenInvoiceBlockerRow(view_, container(), c.blocker)); }),
              QString::fromUtf8(c.message));
  }
  EXPECT_TRUE(requestsTo(branchPath("invoices") + QStringLiteral("/2/pay")).empty());
}

}  // namespace
}  // namespace orvo::test
