// Writes the back end must not act on twice reach it once, even when the connection closes before
// any answer (the transport would otherwise send them again by itself).
#include <gtest/gtest.h>

#include "core/models/api_exception.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoices_api.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "../../platform/net/net_test_helpers.h"
#include "../../platform/net/test_http_server.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using net::test::ScriptedReply;
using net::test::TestHttpServer;

// Each names its arguments before it awaits (temporaries in an awaited call trip GCC 12).
QCoro::Task<> returnLines(InvoicesApi& invoices, CashierSessionsApi&) {
  // This function and the four below share one signature, so the case table can hold them as plain
  // function pointers; the API object a call does not need stays unnamed. The id 7 turns up again
  // in the expected path.
  const QString id = QStringLiteral("7");
  Json body = Json::object();
  body["items"] = Json::array();
  QCoro::Task<InvoiceRecord> sent = invoices.returnInvoice(id, std::move(body));
  // The record is discarded: the server hangs up without an answer, so the await ends in an
  // exception.
  co_await std::move(sent);
}
QCoro::Task<> cancelInvoice(InvoicesApi& invoices, CashierSessionsApi&) {
  const QString id = QStringLiteral("7");
  Json body = Json::object();
  body["reason"] = "x";
  QCoro::Task<> sent = invoices.cancelInvoice(id, std::move(body));
  co_await std::move(sent);
}
QCoro::Task<> addCashMovement(InvoicesApi&, CashierSessionsApi& sessions) {
  // Becomes the 4 in the expected path, before cash-movements.
  const QString sessionId = QStringLiteral("4");
  const QString type = QStringLiteral("in");
  QCoro::Task<> sent = sessions.createCashMovement(std::nullopt, sessionId, type, 10.0);
  co_await std::move(sent);
}
QCoro::Task<> openSession(InvoicesApi&, CashierSessionsApi& sessions) {
  QCoro::Task<CashierSession> sent = sessions.open(std::nullopt, 3, 100.0);
  co_await std::move(sent);
}
QCoro::Task<> closeSession(InvoicesApi&, CashierSessionsApi& sessions) {
  const QString sessionId = QStringLiteral("4");
  QCoro::Task<Json> sent = sessions.closeWithResponse(true, sessionId, 100.0);
  co_await std::move(sent);
}

// Checks two things for each write: the caller learns of the failure, and the server has seen a
// single request.
TEST(WritesSentOnce, AWriteWhoseConnectionClosesUnansweredIsSentOnce) {
  struct Case {
    const char* name;
    const char* path;
    QCoro::Task<> (*call)(InvoicesApi&, CashierSessionsApi&);
  };
  // The paths are the full ones the server should see. Opening has no session id in its path,
  // unlike the cash movement and the closing.
  const Case cases[] = {
      {"return", "/companies/1/branches/2/invoices/7/return", returnLines},
      {"cancellation", "/companies/1/branches/2/invoices/7/cancel", cancelInvoice},
      {"cash movement", "/companies/1/branches/2/cashier-sessions/4/cash-movements", addCashMovement},
      {"session opening", "/companies/1/branches/2/cashier-sessions/open", openSession},
      {"session closing", "/companies/1/branches/2/cashier-sessions/4/close", closeSession},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the request and closes the connection without replying. A new server for each case
    // keeps the requests of one write out of the count of the next.
    TestHttpServer hangingUp([](const net::test::ReceivedRequest&) { return ScriptedReply::hangUp(); });
    auto http = std::make_shared<net::HttpClient>(net::test::optionsFor(hangingUp.origin()));
    auto session = std::make_shared<SessionStorage>(std::shared_ptr<PreferenceStore>(PreferenceStore::inMemory()),
                                                    std::make_shared<InMemorySecretStore>());
    // These ids supply the companies/1/branches/2 part of the paths.
    session->saveCompanyId(QStringLiteral("1"));
    session->saveBranchId(QStringLiteral("2"));
    InvoicesApi invoices(http, session);
    CashierSessionsApi sessions(http, session);

    // The call has ended by the time the requests are counted, so a repeat sent while it ran would
    // make the count 2.
    const auto failure = test::failureOf<ApiException>(c.call(invoices, sessions));

    EXPECT_TRUE(failure);
    // Asserted, because front() needs at least one request.
    ASSERT_EQ(hangingUp.requests().size(), 1);
    EXPECT_EQ(hangingUp.requests().front().path(), QByteArray(c.path));
  }
}

}  // namespace
}  // namespace orvo
