// A return, a cancel, a cash movement and a session's close whose answer never came move money once: each
// goes under its own idempotency key with its record kept on the till, and the next try on the same invoice
// or session settles it first, against a back end that keeps keys and one behind a proxy that drops them.
#include <gtest/gtest.h>

#include "backend/routes/invoice_answer_faults.h"
#include "core/models/api_exception.h"
#include "core/models/cashier_session.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoice_lines.h"
#include "core/services/invoices_api.h"
#include "existing_orders_fixture.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/providers/cash_movements_provider.h"
#include "features/pos/providers/pos_money_requests.h"
#include "features/pos/providers/pos_session_provider.h"
#include "platform/l10n/translation_loader.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::LostInvoiceAnswer;

// The cashier's answers to the yes-or-no questions, in order (then no); every question is kept.
class RecordingConfirm final : public ConfirmOnlyDialogs {
public:
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest request) override {
    asked << request.message;
    co_return answers.isEmpty() ? false : answers.takeFirst();
  }
  QList<bool> answers;
  QStringList asked;
};

constexpr qint64 kSessionId = 900;
const char* const kActions[] = {"return", "cancel", "cash_movement", "close"};

struct Mode {
  const char* name;
  bool keysKept;
};
const Mode kModes[] = {{"keys kept", true}, {"keys ignored", false}};

class MoneyRequestsTest : public ExistingOrdersFixture {
protected:
  std::vector<ProviderOverride> extraOverrides() override {
    std::vector<ProviderOverride> overrides;
    for (ProviderOverride& one : ExistingOrdersFixture::extraOverrides()) {
      if (&one.provider() != &posCheckoutDialogsProvider) overrides.push_back(std::move(one));
    }
    overrides.push_back(posCheckoutDialogsProvider.overrideWithValue(std::shared_ptr<PosCheckoutDialogs>(dialogs_)));
    return overrides;
  }

  void SetUp() override {
    ExistingOrdersFixture::SetUp();
    if (HasFatalFailure()) return;
    signInAtRestaurant();
  }

  // The back end as the mode has it, a session open on it, and the till having heard it once: a cancel of
  // an invoice of no interest went through (where keys are kept, its answer named the key back).
  void startIn(const Mode& mode) {
    view_->messages.clear();
    view_->errors.clear();
    backend().data().records("1", "1", "invoices") = backend::Json::array();
    if (!mode.keysKept) {
      for (const char* action : kActions) backend::dropNextSaleKeyHeader(backend(), "1", "1", action, 1000);
    }
    backend().data().records("1", "1", "cashier_sessions")
        .push_back(backend::Json{{"id", kSessionId}, {"status", "open"}, {"pos_terminal_id", 4}, {"opening_cash", 100},
                                 {"opened_at", "2025-03-01T08:00:00.000000Z"}});
    setSession(kSessionId, 4);
    PosSessionState state = container().read(posSessionProvider);
    state.session = CashierSession::fromApi(Json{{"id", kSessionId}, {"status", "open"}, {"opening_cash", 100}});
    state.info.isOpen = true;
    container().notifier(posSessionProvider).setState(state);
    dialogs_->answers = {true};
    runTask(cancelInvoiceTransaction(view_, container(), invoice(createIssued(threeItems())), view_->callback()));
    EXPECT_EQ(view_->messages, QStringList{tr(QStringLiteral("pos.transactions.cancel_success"))});
    dialogs_->answers.clear();
    dialogs_->asked.clear();
    view_->messages.clear();
    view_->errors.clear();
    backend().clearRequests();
  }

  void loseNext(const char* action) {
    backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"), QString::fromLatin1(action),
                                   LostInvoiceAnswer::drop);
  }

  InvoiceRecord invoice(const QString& id) { return runTask(container().read(invoicesApiProvider)->getInvoice(id)); }
  QString path(const QString& id, const char* action) { return branchPath("1", "1", "invoices") + u'/' + id + u'/' + action; }
  QString sessionPath(const char* rest) {
    return branchPath("1", "1", "cashier-sessions") + u'/' + QString::number(kSessionId) + QLatin1String(rest);
  }
  backend::Json session() {
    for (const backend::Json& one : backend().data().records("1", "1", "cashier_sessions")) {
      if (one.value("id", 0) == kSessionId) return one;
    }
    return {};
  }
  backend::Json storedSession() {
    return runTask(container().read(cashierSessionsApiProvider)->fetchSessionWithRaw(QString::number(kSessionId))).raw;
  }
  QList<MoneyRequest> kept(const QString& subject) { return container().read(posMoneyRequestsProvider)->kept(subject); }
  // Runs a step that may fail and answers what it was told.
  QString failureOf(QCoro::Task<void> step) {
    try {
      runTask(std::move(step));
    } catch (const ApiException& e) {
      return e.message();
    }
    return {};
  }

  // Hummus × 2 sold at 9.00 without VAT (10.35 each with it).
  QString hummusSold() {
    return createIssued(Json::array({Json{{"id", 21}, {"product_name", "Hummus"}, {"quantity", 2}, {"price", 9}, {"vat", 15}}}));
  }

  std::shared_ptr<RecordingConfirm> dialogs_ = std::make_shared<RecordingConfirm>();
};

// The path: Hummus × 2, Return 1 with its answer lost, Return 1 again: one return at the back end and
// the session's refunds 10.35, in both modes.
TEST_F(MoneyRequestsTest, AReturnWhoseAnswerWasLostIsMadeOnce) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    startIn(mode);
    const QString id = hummusSold();
    const InvoiceRecord sold = invoice(id);
    const InvoiceReturnLine line = parseInvoiceReturnLines(sold.raw).at(0);
    runTask(container().notifier(posTransactionsProvider).replaceInvoice(sold));
    invoiceDialogs_->returnCalls = 0;
    invoiceDialogs_->returnAnswers = {ReturnLineQtyResult{1, QStringLiteral("restock")},
                                      ReturnLineQtyResult{1, QStringLiteral("restock")}};

    loseNext("return");
    runTask(returnInvoiceLineTransaction(view_, container(), sold, line, view_->callback()));
    ASSERT_EQ(view_->messages.size(), 1);
    EXPECT_EQ(view_->messages.last(), tr(QStringLiteral("pos.money.unknown_return"))) << "told as may have been made";
    EXPECT_EQ(view_->errors.last(), true);
    ASSERT_EQ(kept(MoneyRequest::invoiceSubject(id)).size(), 1);
    // The row was read again: it shows the return the back end made.
    EXPECT_DOUBLE_EQ(parseInvoiceReturnLines(container().read(posTransactionsProvider).invoices.first().raw).at(0).returnedQuantity, 1);

    dialogs_->answers = {false};  // shown "returned 1", the cashier sends nothing again
    runTask(returnInvoiceLineTransaction(view_, container(), sold, line, view_->callback()));
    EXPECT_EQ(invoiceDialogs_->returnCalls, 1) << "the second press settled the first and asked for no new return";
    if (mode.keysKept) {
      EXPECT_TRUE(dialogs_->asked.isEmpty());
      EXPECT_EQ(view_->messages.last(), tr(QStringLiteral("pos.money.made_return")));
      const auto sent = requestsTo(path(id, "return"));
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_EQ(sent[0].header("Idempotency-Key"), sent[1].header("Idempotency-Key"));
    } else {
      ASSERT_EQ(dialogs_->asked.size(), 1);
      EXPECT_TRUE(dialogs_->asked.first().contains(QStringLiteral("returned 1, returnable 1"))) << dialogs_->asked.first().toStdString();
      EXPECT_EQ(view_->messages.last(), tr(QStringLiteral("pos.money.not_sent_again")));
      EXPECT_EQ(requestsTo(path(id, "return")).size(), 1u);
    }
    EXPECT_TRUE(kept(MoneyRequest::invoiceSubject(id)).isEmpty());
    const backend::Json* stored = storedInvoice(id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->at("returns").size(), 1u);
    EXPECT_EQ(stored->at("items").at(0).value("returned_quantity", 0.0), 1.0);
    EXPECT_DOUBLE_EQ(storedSession().at("data").value("cash_refunds", 0.0), 10.35);
    dialogs_->asked.clear();
    backend().data().records("1", "1", "cashier_sessions").clear();
  }
}

// A cancel whose answer was lost, pressed again: cancelled once, the till told it was made.
TEST_F(MoneyRequestsTest, ACancelWhoseAnswerWasLostIsMadeOnce) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    startIn(mode);
    const QString id = hummusSold();
    loseNext("cancel");
    dialogs_->answers = {true};  // "Cancel this invoice?"
    runTask(cancelInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
    ASSERT_EQ(view_->messages.size(), 1);
    EXPECT_EQ(view_->messages.last(), tr(QStringLiteral("pos.money.unknown_cancel")));
    ASSERT_EQ(kept(MoneyRequest::invoiceSubject(id)).size(), 1);

    dialogs_->asked.clear();
    runTask(cancelInvoiceTransaction(view_, container(), invoice(id), view_->callback()));
    EXPECT_TRUE(dialogs_->asked.isEmpty()) << "the press settled the earlier cancel and asked nothing";
    EXPECT_EQ(view_->messages.last(), tr(mode.keysKept ? QStringLiteral("pos.money.made_cancel")
                                                       : QStringLiteral("pos.money.read_cancel_made")));
    EXPECT_EQ(view_->errors.last(), false);
    EXPECT_EQ(requestsTo(path(id, "cancel")).size(), mode.keysKept ? 2u : 1u);
    EXPECT_TRUE(kept(MoneyRequest::invoiceSubject(id)).isEmpty());
    EXPECT_EQ(storedInvoice(id)->value("status", std::string()), "cancelled");
    backend().data().records("1", "1", "cashier_sessions").clear();
  }
}

// A pay-in whose answer was lost, saved again: one pay-in at the back end; the next one goes out as usual.
TEST_F(MoneyRequestsTest, ACashMovementWhoseAnswerWasLostIsSavedOnce) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    startIn(mode);
    const QString sessionId = QString::number(kSessionId);
    const auto addPayIn = [&] {
      return addCashMovement(view_, container(), sessionId, QStringLiteral("Float"), QStringLiteral("pay_in"), 50);
    };
    loseNext("cash_movement");
    EXPECT_EQ(failureOf(addPayIn()), tr(QStringLiteral("pos.money.unknown_cash_movement")));
    ASSERT_EQ(kept(MoneyRequest::sessionSubject(sessionId)).size(), 1);

    dialogs_->answers = {false};  // shown the pay-in in the session's movements, the cashier sends nothing again
    const QString settled = failureOf(addPayIn());
    if (mode.keysKept) {
      EXPECT_EQ(settled, tr(QStringLiteral("pos.money.made_cash_movement")));
    } else {
      EXPECT_EQ(settled, tr(QStringLiteral("pos.money.not_sent_again")));
      ASSERT_EQ(dialogs_->asked.size(), 1);
      EXPECT_TRUE(dialogs_->asked.first().contains(QStringLiteral("50.00"))) << dialogs_->asked.first().toStdString();
      EXPECT_TRUE(dialogs_->asked.first().contains(QStringLiteral("(Float)"))) << dialogs_->asked.first().toStdString();
    }
    EXPECT_TRUE(kept(MoneyRequest::sessionSubject(sessionId)).isEmpty());
    EXPECT_DOUBLE_EQ(storedSession().at("data").value("cash_in", 0.0), 50);

    // Settled, the next pay-in is sent at once.
    EXPECT_EQ(failureOf(addPayIn()), QString());
    EXPECT_DOUBLE_EQ(storedSession().at("data").value("cash_in", 0.0), 100);
    dialogs_->asked.clear();
    backend().data().records("1", "1", "cash_movements").clear();
    backend().data().records("1", "1", "cashier_sessions").clear();
  }
}

// A close whose answer was lost, closed again: the session is closed once and the till takes it as closed.
TEST_F(MoneyRequestsTest, ASessionCloseWhoseAnswerWasLostClosesOnce) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    startIn(mode);
    const QString sessionId = QString::number(kSessionId);
    const auto close = [&]() -> QCoro::Task<void> {
      return [](PosSessionNotifier& sessions) -> QCoro::Task<void> {
        co_await sessions.closeSession(130);
      }(container().notifier(posSessionProvider));
    };
    loseNext("close");
    EXPECT_EQ(failureOf(close()), tr(QStringLiteral("pos.money.unknown_close")));
    ASSERT_EQ(kept(MoneyRequest::sessionSubject(sessionId)).size(), 1);
    EXPECT_EQ(session().value("status", std::string()), "closed") << "the back end closed it";

    EXPECT_EQ(failureOf(close()), QString()) << "the second close finds the session closed";
    EXPECT_TRUE(kept(MoneyRequest::sessionSubject(sessionId)).isEmpty());
    EXPECT_EQ(requestsTo(sessionPath("/close")).size(), mode.keysKept ? 2u : 1u);
    EXPECT_EQ(session().value("counted_cash", 0.0), 130);
    backend().data().records("1", "1", "cashier_sessions").clear();
  }
}

// The back end's own refusal settles a request (nothing kept, the next press asks for a new return); a
// proxy's page after the back end acted does not (kept, and the next press finds it made once).
TEST_F(MoneyRequestsTest, OnlyTheBackEndsOwnRefusalSettles) {
  startIn(kModes[0]);
  const QString id = hummusSold();
  const InvoiceRecord sold = invoice(id);
  const InvoiceReturnLine line = parseInvoiceReturnLines(sold.raw).at(0);
  const QString returnPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}/return");

  invoiceDialogs_->returnAnswers = {ReturnLineQtyResult{1, QStringLiteral("restock")}};
  backend().refuseNext("POST", returnPattern, 422, Json{{"message", "Returns are closed for today."}});
  runTask(returnInvoiceLineTransaction(view_, container(), sold, line, view_->callback()));
  EXPECT_EQ(view_->messages.last(),
            tr(QStringLiteral("pos.money.not_made"), {{QStringLiteral("reason"), QStringLiteral("Returns are closed for today.")}}));
  EXPECT_TRUE(kept(MoneyRequest::invoiceSubject(id)).isEmpty());

  struct Case {
    const char* name;
    HttpResponse answer;
  };
  const Case pages[] = {
      {"a proxy's page", HttpResponse::text(502, QStringLiteral("<html><body>Bad Gateway</body></html>"))},
      {"a proxy's JSON refusal", HttpResponse::json(422, Json{{"message", "Blocked by policy."}})},
  };
  double returned = 0;
  for (const Case& page : pages) {
    SCOPED_TRACE(page.name);
    invoiceDialogs_->returnCalls = 0;
    invoiceDialogs_->returnAnswers = {ReturnLineQtyResult{1, QStringLiteral("restock")}};
    backend::answerNextSaleAfterStoring(backend(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("return"),
                                        page.answer);
    runTask(returnInvoiceLineTransaction(view_, container(), invoice(id), parseInvoiceReturnLines(invoice(id).raw).at(0),
                                         view_->callback()));
    returned += 1;
    EXPECT_EQ(view_->messages.last(), tr(QStringLiteral("pos.money.unknown_return")));
    ASSERT_EQ(kept(MoneyRequest::invoiceSubject(id)).size(), 1);

    runTask(returnInvoiceLineTransaction(view_, container(), invoice(id), parseInvoiceReturnLines(invoice(id).raw).at(0),
                                         view_->callback()));
    EXPECT_EQ(invoiceDialogs_->returnCalls, 1);
    EXPECT_EQ(view_->messages.last(), tr(QStringLiteral("pos.money.made_return")));
    EXPECT_TRUE(kept(MoneyRequest::invoiceSubject(id)).isEmpty());
    EXPECT_EQ(storedInvoice(id)->at("items").at(0).value("returned_quantity", 0.0), returned);
  }
}

}  // namespace
}  // namespace orvo::test
