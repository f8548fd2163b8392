// The business shifts, terminals, waiters and branch settings clients against the local back end.
#include <gtest/gtest.h>

#include "branch_ops_fixture.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;
using Query = QList<std::pair<QString, QString>>;

class BranchOpsClientsTest : public BranchOpsFixture {
protected:
  // Takes the path below the branch and queues one answer for the next matching request; later
  // requests reach the back end's own handlers again.
  void answerNext(const char* method, const QString& rest, HttpResponse response) {
    backend().failNext(method, branchPath(rest), std::move(response));
  }
};

TEST_F(BranchOpsClientsTest, ShiftsListedWithOrWithoutDisabledOnes) {
  const QList<BusinessShift> all = runTask(shifts_->fetchShifts());
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[2].name, "Night");
  EXPECT_EQ(all[2].startTime, QTime(22, 0));
  EXPECT_EQ(all[3].applicableDays, (QStringList{"friday", "saturday"}));
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/business-shifts")).queryItems(), (Query{{"with_disabled", "1"}}));

  // Keeps the earlier listing, which went to the same path, out of the check below.
  backend().clearRequests();
  EXPECT_EQ(runTask(shifts_->fetchShifts(false)).size(), 3);
  EXPECT_TRUE(onlyRequestTo(QStringLiteral("/business-shifts")).rawQuery.isEmpty());

  // The list is accepted under either of these keys as well. The second entry has no id and its
  // name sits inside "attributes"; it is kept all the same, with an empty name and the default
  // start of 9:00. Terminals and waiters without an id are dropped instead.
  for (const char* key : {"items", "results"}) {
    answerNext("GET", QStringLiteral("/business-shifts"),
               HttpResponse::json(Json{{key, Json::array({{{"id", 1}}, {{"attributes", {{"name", "x"}}}}})}}));
    const QList<BusinessShift> listed = runTask(shifts_->fetchShifts());
    ASSERT_EQ(listed.size(), 2) << key;
    EXPECT_EQ(listed[1].name, "") << key;  // resource objects are not merged
    EXPECT_EQ(listed[1].startTime, QTime(9, 0)) << key;
  }
}

TEST_F(BranchOpsClientsTest, ShiftsCreatedChangedAndDeleted) {
  // Ends earlier than it starts, 18:00 to 02:00, so a shift that runs past midnight must be
  // accepted.
  const BusinessShiftPayload payload{QStringLiteral("Late"), QStringLiteral("18:00"), QStringLiteral("02:00"),
                                     {QStringLiteral("thursday")}};
  const BusinessShift created = runTask(shifts_->createShift(payload));
  EXPECT_EQ(created.id, "5");
  EXPECT_EQ(created.endTime, QTime(2, 0));
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/business-shifts")).json, Json(payload.toJson()));

  const BusinessShiftPayload changed{QStringLiteral("Later"), QStringLiteral("19:00"), QStringLiteral("03:00"), {}};
  EXPECT_EQ(runTask(shifts_->updateShift(created.id, changed)).name, "Later");
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/business-shifts/5")).method, "PUT");

  runTask(shifts_->deleteShift(created.id));
  // The second deletion finds nothing, and the text of the back end's answer is passed on.
  EXPECT_EQ(failureOf([&] { runTask(shifts_->deleteShift(created.id)); }), "Not found.");
  // Queued under the route's pattern, and the request for id 77 must match it. With no body to
  // take a message from, the client falls back to its own text for a 404.
  answerNext("DELETE", QStringLiteral("/business-shifts/{id}"), HttpResponse::empty(404));
  EXPECT_EQ(failureOf([&] { runTask(shifts_->deleteShift(QStringLiteral("77"))); }),
            "The requested resource was not found.");

  // An empty body is not a failure here: the result is a default shift without an id, so callers
  // can't count on one.
  answerNext("POST", QStringLiteral("/business-shifts"), HttpResponse::empty(201));
  EXPECT_EQ(runTask(shifts_->createShift(payload)), BusinessShift{});
  // Several validation messages arrive as one text, one to a line.
  EXPECT_EQ(failureOf([&] { runTask(shifts_->createShift(BusinessShiftPayload{})); }), "The name field is required.\n"
            "The start time must be a time (HH:mm).\nThe end time must be a time (HH:mm).");
}

TEST_F(BranchOpsClientsTest, TerminalRegistrationSendsThisDevicesId) {
  const PosTerminal registered = runTask(terminals_->registerTerminal(QStringLiteral("  Drive-through  ")));
  EXPECT_EQ(registered.id, 2);
  EXPECT_EQ(registered.deviceId, "counter-7");
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/pos-terminals")).json,
            (Json{{"name", "Drive-through"}, {"device_id", "counter-7"}}));

  // The same device renames its terminal.
  const PosTerminal renamed = runTask(terminals_->updateName(QStringLiteral("Window")));
  EXPECT_EQ(renamed.id, 2);
  EXPECT_EQ(renamed.name, "Window");
  const QList<PosTerminal> listed = runTask(terminals_->listTerminals());
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[1].name, "Window");

  // The device id is read at each call, so blanking it now affects the existing client, which must
  // refuse before sending anything.
  deviceId_ = QString();
  backend().clearRequests();
  useShippedTranslations();
  EXPECT_EQ(failureOf([&] { runTask(terminals_->registerTerminal(QStringLiteral("X"))); }),
            "This device has no id to register with.");
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(BranchOpsClientsTest, TerminalAnswers) {
  // Of three entries one survives: an id of 0 counts as missing, the second has none, and the text
  // "4" is read as the number 4.
  answerNext("GET", QStringLiteral("/pos-terminals"),
             HttpResponse::json(Json{{"data", Json::array({{{"id", 0}}, {{"name", "no id"}}, {{"id", "4"}}})}}));
  const QList<PosTerminal> listed = runTask(terminals_->listTerminals());
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].id, 4);

  // A body without a list gives an empty result rather than an error.
  answerNext("GET", QStringLiteral("/pos-terminals"), HttpResponse::json(Json{{"message", "ok"}}));
  EXPECT_TRUE(runTask(terminals_->listTerminals()).isEmpty());

  answerNext("POST", QStringLiteral("/pos-terminals"),
             HttpResponse::json(201, Json{{"data", {{"id", 12}, {"attributes", {{"name", "Front"}}}}}}));
  EXPECT_EQ(runTask(terminals_->registerTerminal(QStringLiteral("Front"))).id, 12);

  answerNext("POST", QStringLiteral("/pos-terminals"), HttpResponse::json(201, Json{{"data", {{"name", "Front"}}}}));
  EXPECT_EQ(failureOf([&] { runTask(terminals_->registerTerminal(QStringLiteral("Front"))); }),
            "Register response did not include a terminal id.");

  // Renaming posts to the same route as registering, but it accepts an answer without a terminal
  // and returns a default one, where registering fails for want of an id.
  answerNext("POST", QStringLiteral("/pos-terminals"), HttpResponse::empty(200));
  EXPECT_EQ(runTask(terminals_->updateName(QStringLiteral("Front"))), PosTerminal{});

  EXPECT_EQ(failureOf([&] { runTask(terminals_->registerTerminal(QStringLiteral("  "))); }),
            "The name field is required.");
}

TEST_F(BranchOpsClientsTest, WaitersListedInOrder) {
  const QList<PosWaiter> active = runTask(waiters_->fetchWaiters(false));
  ASSERT_EQ(active.size(), 3);
  EXPECT_EQ(active[0].name, "Omar");
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/waiters")).queryItems(), (Query{{"per_page", "100"}}));

  backend().clearRequests();
  EXPECT_EQ(runTask(waiters_->fetchWaiters(true)).size(), 4);
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/waiters")).queryItems(),
            (Query{{"per_page", "100"}, {"with_disabled", "1"}}));

  // The entry without an id is dropped although its order of 0 would put it first. "B" and "a"
  // share order 1 and so precede "b" with 2. Between those two "B" comes first, so a tie is not
  // settled by ignoring case.
  answerNext("GET", QStringLiteral("/waiters"),
             HttpResponse::json(Json{{"data", Json::array({{{"id", 1}, {"sort_order", 2}, {"name", "b"}},
                                                           {{"id", 2}, {"sort_order", 1}, {"name", "B"}},
                                                           {{"id", 3}, {"sort_order", 1}, {"name", "a"}},
                                                           {{"sort_order", 0}, {"name", "no id"}}})}}));
  QStringList names;
  for (const PosWaiter& w : runTask(waiters_->fetchWaiters(true))) names << w.name;
  EXPECT_EQ(names, (QStringList{"B", "a", "b"}));
}

TEST_F(BranchOpsClientsTest, WaitersMaintained) {
  // The arguments are code, name, Arabic name and sort order. The blank code and the order 0 are
  // left out of the request, and the back end then assigns the order 5.
  const PosWaiter created = runTask(waiters_->createWaiter(QStringLiteral(" "), QStringLiteral(" Rana "),
                                                           QStringLiteral("رنا"), 0));
  EXPECT_EQ(created.id, "5");
  EXPECT_EQ(created.sortOrder, 5);
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/waiters")).json, (Json{{"name", "Rana"}, {"name_ar", "رنا"}}));

  // Unlike in creation, an order of 0 is sent here and takes effect. The empty Arabic name is left
  // out, and the stored one is gone afterwards, so an update replaces the whole waiter.
  const PosWaiter updated = runTask(waiters_->updateWaiter(
      created.id, WaiterPayload{QStringLiteral("Rana K"), QString(), QStringLiteral("W05"), 0}));
  EXPECT_EQ(updated.code, "W05");
  EXPECT_EQ(updated.nameAr, std::nullopt);
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/waiters/5")).json,
            (Json{{"name", "Rana K"}, {"code", "W05"}, {"sort_order", 0}}));

  runTask(waiters_->disableWaiter(created.id));
  // Five waiters exist by now, one disabled from the start and one just now, which leaves three.
  EXPECT_EQ(runTask(waiters_->fetchWaiters(false)).size(), 3);
  runTask(waiters_->enableWaiter(created.id));
  EXPECT_EQ(runTask(waiters_->fetchWaiters(false))[0].name, "Rana K");  // sort order 0, before "Omar"

  backend().clearRequests();
  // Nothing to reorder, so no request is made.
  runTask(waiters_->reorderWaiters({}));
  EXPECT_TRUE(backend().requests().empty());
  // Waiter 5, first with order 0 until now, moves to 9 and waiter 3 takes 0, which puts Sami at
  // the head of the list.
  runTask(waiters_->reorderWaiters({{3, 0}, {5, 9}}));
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/waiters/reorder")).json,
            (Json{{"waiters", Json::array({{{"id", 3}, {"sort_order", 0}}, {{"id", 5}, {"sort_order", 9}}})}}));
  EXPECT_EQ(runTask(waiters_->fetchWaiters(false)).first().name, "Sami");

  answerNext("POST", QStringLiteral("/waiters"), HttpResponse::json(201, Json{{"data", {{"name", "Ghost"}}}}));
  EXPECT_EQ(failureOf([&] { runTask(waiters_->createWaiter(QString(), QStringLiteral("Ghost"), QString(), 3)); }),
            "Server did not return the new waiter id.");
  // The slash in the id must be escaped to %2F so that the id stays one path segment. Unescaped,
  // it would add a segment and address a different route.
  EXPECT_EQ(failureOf([&] { runTask(waiters_->enableWaiter(QStringLiteral("5/enable"))); }), "Not found.");
  EXPECT_EQ(backend().requests().back().path, branchPath(QStringLiteral("/waiters/5%2Fenable/enable")));
  EXPECT_EQ(failureOf([&] { runTask(waiters_->createWaiter(QStringLiteral("W01"), QStringLiteral("Dup"), QString(), 0)); }),
            "The code has already been taken.");
}

TEST_F(BranchOpsClientsTest, BranchSettingsWithDefaultsOnMissingTenantAnd404) {
  const BranchPosSettings demo = runTask(settings_->fetch());
  EXPECT_EQ(demo, (BranchPosSettings{true, false, false, true, true, false}));
  EXPECT_EQ(onlyRequestTo(QStringLiteral("/settings")).queryItems(), (Query{{"per_page", "200"}, {"with_disabled", "1"}}));

  // A 404 means the branch has no settings, so the defaults apply; other failures, such as the 500
  // below, still reach the caller.
  answerNext("GET", QStringLiteral("/settings"), HttpResponse::message(404, QStringLiteral("No settings.")));
  EXPECT_EQ(runTask(settings_->fetch()), BranchPosSettings::defaults());

  // Not mapped by status: the failure's own text.
  answerNext("GET", QStringLiteral("/settings"), HttpResponse::empty(500));
  EXPECT_EQ(failureOf([&] { runTask(settings_->fetch()); }), "The server answered with status 500 Internal Server Error.");

  // The settings may also sit one level deeper, under "settings", and the text "1" counts as true.
  answerNext("GET", QStringLiteral("/settings"),
             HttpResponse::json(Json{{"data", {{"settings", {{"product_packaging_enabled", "1"}}}}}}));
  EXPECT_TRUE(runTask(settings_->fetch()).productPackagingEnabled);

  // Without a tenant this client returns the defaults and sends nothing, so callers get usable
  // settings before a branch is chosen.
  session_->clearTenant();
  backend().clearRequests();
  EXPECT_EQ(runTask(settings_->fetch()), BranchPosSettings::defaults());
  EXPECT_TRUE(backend().requests().empty());
}

}  // namespace
}  // namespace orvo::test
