// The cashier sessions client against the local back end: what it sends and how it reads the answers.
#include <gtest/gtest.h>

#include "branch_ops_fixture.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

// Runs the sessions client against queued answers and checks both directions: the query or body
// that reached the back end, and the value or error text the client made of the reply. A test
// queues an answer, runs the call to its end with runTask, then reads the recorded request.
// Recorded requests pile up, so a test that calls the same path again clears them first. A call
// with nothing queued gets the back end's own answer.
class CashierSessionsClientTest : public BranchOpsFixture {
protected:
  // Queues one reply for the next request with this method and path, and it serves successful
  // replies as well as errors although the call underneath is named failNext. The reply is taken
  // by value, so entries of a const case table can be passed.
  void answerNext(const char* method, const QString& rest, HttpResponse response) {
    backend().failNext(method, branchPath(rest), std::move(response));
  }
};

TEST_F(CashierSessionsClientTest, CurrentSessionOfATerminal) {
  // A usable session needs a numeric id and nothing that says it is closed: a closed_at time is
  // enough to rule it out, while a missing status is not. The record may lie in data, data.session
  // or session, and the id comes out as text, so 8 gives "8".
  const struct {
    const char* name;
    HttpResponse answer;
    std::optional<QString> id;
  } cases[] = {
      {"404", HttpResponse::message(404, QStringLiteral("No session.")), std::nullopt},
      {"closed session", HttpResponse::json(Json{{"data", {{"id", 5}, {"status", "closed"}}}}), std::nullopt},
      {"open by flag but closed by time",
       HttpResponse::json(Json{{"data", {{"id", 5}, {"closed_at", "2024-01-02T10:00:00Z"}}}}), std::nullopt},
      {"id that is not a number", HttpResponse::json(Json{{"data", {{"id", "abc"}, {"status", "open"}}}}),
       std::nullopt},
      {"no id", HttpResponse::json(Json{{"data", {{"status", "open"}}}}), std::nullopt},
      {"session inside data", HttpResponse::json(Json{{"data", {{"session", {{"id", 6}, {"status", "open"}}}}}}),
       QStringLiteral("6")},
      {"resource object under session",
       HttpResponse::json(Json{{"session", {{"id", "7"}, {"attributes", {{"status", "active"}}}}}}),
       QStringLiteral("7")},
      {"plain record under data", HttpResponse::json(Json{{"data", {{"id", 8}}}}), QStringLiteral("8")},
  };
  for (const auto& c : cases) {
    answerNext("GET", QStringLiteral("/cashier-sessions/current"), c.answer);
    const std::optional<CashierSession> current = runTask(sessions_->current(3));
    EXPECT_EQ(current ? std::optional<QString>(current->id) : std::nullopt, c.id) << c.name;
  }

  backend().clearRequests();
  // The same client now meets a new language, so it must look the language up again. " AR-sa" is
  // sent as "ar": trimmed, lowered and cut at the region.
  language_ = QStringLiteral(" AR-sa");
  EXPECT_EQ(runTask(sessions_->current(3)), std::nullopt);  // the demo terminal 3 has no session: 404
  const backend::HttpRequest sent = onlyRequestTo(QStringLiteral("/cashier-sessions/current"));
  EXPECT_EQ(sent.queryItems(), (QList<std::pair<QString, QString>>{{"pos_terminal_id", "3"}, {"lang", "ar"}}));
}

// A 404 means there is no session and gives an empty result; these statuses throw instead. With
// empty bodies, 400 falls back to the text of this operation and 500 to the general server text.
TEST_F(CashierSessionsClientTest, CurrentSessionFailuresOtherThan404AreMapped) {
  answerNext("GET", QStringLiteral("/cashier-sessions/current"), HttpResponse::empty(400));
  EXPECT_EQ(failureOf([&] { runTask(sessions_->current(1)); }), "Failed to load session.");
  answerNext("GET", QStringLiteral("/cashier-sessions/current"), HttpResponse::empty(500));
  EXPECT_EQ(failureOf([&] { runTask(sessions_->current(1)); }), "Server error. Please try again later.");
}

TEST_F(CashierSessionsClientTest, ListQueryAndKeptSessions) {
  // Of the four records two survive, 3 and "4". The id "abc" and the record without an id are
  // dropped without an error, and a closed status does not keep a session out of the list.
  answerNext("GET", QStringLiteral("/cashier-sessions"),
             HttpResponse::json(Json{{"data", Json::array({{{"id", 3}}, {{"id", "abc"}}, {{"status", "open"}},
                                                           {{"id", "4"}, {"status", "closed"}}})}}));
  const QList<CashierSession> listed = runTask(sessions_->listSessions(2, 50, QStringLiteral(" 2024-01-02 "), QString()));
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[0].id, "3");
  EXPECT_EQ(listed[1].id, "4");
  // The date goes out trimmed and under two names, from_date and date_from. The empty end date
  // adds no item, and the order of the items counts because lists are compared.
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/cashier-sessions")).queryItems(),
            (QList<std::pair<QString, QString>>{
                {"per_page", "50"}, {"page", "2"}, {"from_date", "2024-01-02"}, {"date_from", "2024-01-02"}}));

  backend().clearRequests();
  runTask(sessions_->listSessions(1, 20, std::nullopt, QStringLiteral("2024-01-03")));
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/cashier-sessions")).queryItems(),
            (QList<std::pair<QString, QString>>{
                {"per_page", "20"}, {"page", "1"}, {"to_date", "2024-01-03"}, {"date_to", "2024-01-03"}}));
}

TEST_F(CashierSessionsClientTest, OpenAndCloseBodies) {
  const HttpResponse opened = HttpResponse::json(201, Json{{"data", {{"id", 9}, {"status", "open"}}}});
  // A shift id of 0 is treated like a missing one: both leave business_shift_id out of the body,
  // and only the 3 is sent.
  const struct {
    std::optional<qint64> shiftId;
    double openingCash;
    Json body;
  } opens[] = {
      {std::nullopt, 0, Json{{"pos_terminal_id", 1}, {"opening_cash", 0.0}}},
      {0, 100.5, Json{{"pos_terminal_id", 1}, {"opening_cash", 100.5}}},
      {3, 50, Json{{"pos_terminal_id", 1}, {"opening_cash", 50.0}, {"business_shift_id", 3}}},
  };
  for (const auto& o : opens) {
    backend().clearRequests();
    answerNext("POST", QStringLiteral("/cashier-sessions/open"), opened);
    EXPECT_EQ(runTask(sessions_->open(o.shiftId, 1, o.openingCash)).id, "9");
    const backend::HttpRequest sent = onlyRequestTo(QStringLiteral("/cashier-sessions/open"));
    EXPECT_EQ(sent.json, o.body);
    EXPECT_TRUE(sent.queryItems().isEmpty());
  }

  // Without confirmation the key is left out of the body rather than sent as false. The answer
  // comes back as the raw body with its data envelope, not as a session. Unlike open, close
  // carries the language in its query.
  for (const bool confirm : {false, true}) {
    backend().clearRequests();
    answerNext("POST", QStringLiteral("/cashier-sessions/9/close"), HttpResponse::json(Json{{"data", {{"id", 9}}}}));
    EXPECT_EQ(runTask(sessions_->closeWithResponse(confirm, QStringLiteral("9"), 80)), Json::parse(R"({"data": {"id": 9}})"));
    const backend::HttpRequest sent = onlyRequestTo(QStringLiteral("/cashier-sessions/9/close"));
    Json expected = {{"counted_cash", 80.0}};
    if (confirm) expected["confirm"] = true;
    EXPECT_EQ(sent.json, expected);
    EXPECT_EQ(sent.queryValue(QStringLiteral("lang")), QStringLiteral("en"));
  }
}

TEST_F(CashierSessionsClientTest, RefusedCloses) {
  // The text is taken from message, trimmed; if that is blank, from message inside data, so " "
  // and " Later " give "Later". The built-in sentence stands in for the empty body, while a blank
  // nested message ends as an empty text. The blockers here are the entries of open_invoices.
  const struct {
    const char* name;
    HttpResponse answer;
    QString message;
    int blockers;
  } cases[] = {
      {"422 without a body", HttpResponse::empty(422),
       "Cashier session cannot be closed while linked open or unpaid orders exist.", 0},
      {"message and invoices", HttpResponse::json(422, Json{{"message", " Pay first "},
                                                            {"open_invoices", Json::array({{{"id", 1}}, {{"id", 2}}})}}),
       "Pay first", 2},
      {"message inside data", HttpResponse::json(422, Json{{"message", " "}, {"data", {{"message", " Later "}}}}), "Later", 0},
      {"blank message inside data", HttpResponse::json(422, Json{{"data", {{"message", " "}}}}), "", 0},
      {"text body", HttpResponse::text(422, QStringLiteral(" Orders are open ")), "Orders are open", 0},
  };
  for (const auto& c : cases) {
    answerNext("POST", QStringLiteral("/cashier-sessions/1/close"), c.answer);
    try {
      runTask(sessions_->closeWithResponse(false, QStringLiteral("1"), 10));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const CashierSessionCloseBlockedException& e) {
      EXPECT_EQ(e.message(), c.message) << c.name;
      EXPECT_EQ(e.blockers().size(), c.blockers) << c.name;
    }
  }
  answerNext("POST", QStringLiteral("/cashier-sessions/1/close"), HttpResponse::empty(500));
  EXPECT_EQ(failureOf([&] { runTask(sessions_->closeWithResponse(false, QStringLiteral("1"), 10)); }),
            "Server error. Please try again later.");
  // Here 404 is a session id, not a status. Nothing is queued, so the back end answers for a
  // session it does not know.
  EXPECT_EQ(failureOf([&] { runTask(sessions_->closeWithResponse(false, QStringLiteral("404"), 10)); }), "Not found.");
}

TEST_F(CashierSessionsClientTest, CashMovementRequests) {
  answerNext("POST", QStringLiteral("/cashier-sessions/1/cash-movements"), HttpResponse::json(201, Json::object()));
  // An empty note is left out when a movement is created, whereas the update below sends a missing
  // note as empty text.
  runTask(sessions_->createCashMovement(QString(), QStringLiteral("1"), QStringLiteral("pay_in"), 50));
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/cashier-sessions/1/cash-movements")).json,
            (Json{{"type", "pay_in"}, {"amount", 50.0}}));

  // The update travels as a POST that names the real method in _method, so the answer must be
  // queued for POST.
  answerNext("POST", QStringLiteral("/cashier-sessions/1/cash-movements/4"), HttpResponse::json(Json::object()));
  runTask(sessions_->updateCashMovement(4, std::nullopt, QStringLiteral("1"), QStringLiteral("pay_out"), 2.5));
  const backend::HttpRequest update = onlyRequestTo(QStringLiteral("/cashier-sessions/1/cash-movements/4"));
  EXPECT_EQ(update.method, "POST");
  EXPECT_EQ(update.json, (Json{{"_method", "PUT"}, {"type", "pay_out"}, {"amount", 2.5}, {"note", ""}}));

  // The record with id 0 and amount 0 is left out, and the amount "7", sent as text, is read as
  // the number 7.
  answerNext("GET", QStringLiteral("/cashier-sessions/1/cash-movements"),
             HttpResponse::json(Json{{"data", Json::array({{{"id", 0}, {"amount", 0}}, {{"id", 2}, {"amount", "7"}}})}}));
  const QList<CashMovement> movements = runTask(sessions_->fetchCashMovements(QStringLiteral("1")));
  ASSERT_EQ(movements.size(), 1);
  EXPECT_EQ(movements[0].amount, 7);

  EXPECT_EQ(failureOf([&] { runTask(sessions_->deleteCashMovement(99, QStringLiteral("1"))); }), "Not found.");
  EXPECT_EQ(requestsTo(backend(), branchPath(QStringLiteral("/cashier-sessions/1/cash-movements/99")))[0].method,
            "DELETE");
}

// A slash in an id is escaped as %2F. Left as it is, fetching the session "1/close" would address
// the close path of session 1.
TEST_F(CashierSessionsClientTest, IdsStayInsideTheirSegment) {
  EXPECT_EQ(failureOf([&] { runTask(sessions_->fetchSession(QStringLiteral("1/close"))); }), "Not found.");
  EXPECT_EQ(backend().requests().back().path, branchPath(QStringLiteral("/cashier-sessions/1%2Fclose")));
}

TEST_F(CashierSessionsClientTest, NoTenantFailsBeforeAnyRequest) {
  session_->clearTenant();
  // Drops whatever was recorded during the set-up, so the final check for no requests covers just
  // the four calls below.
  backend().clearRequests();
  const QString expected = QStringLiteral("Company and branch must be selected.");
  EXPECT_EQ(failureOf([&] { runTask(sessions_->current(1)); }), expected);
  EXPECT_EQ(failureOf([&] { runTask(sessions_->listSessions(1, 20)); }), expected);
  EXPECT_EQ(failureOf([&] { runTask(sessions_->closeWithResponse(true, QStringLiteral("1"), 0)); }), expected);
  EXPECT_EQ(failureOf([&] { runTask(sessions_->createCashMovement(std::nullopt, QStringLiteral("1"),
                                                                  QStringLiteral("pay_in"), 1)); }),
            expected);
  EXPECT_TRUE(backend().requests().empty());
}

}  // namespace
}  // namespace orvo::test
