// The cashier session of this device's terminal against the local back end: finding it (and its
// fallbacks), opening with a business shift the back end refuses, closing with and without open invoices,
// and the pay-ins and pay-outs of the open session.
#include <gtest/gtest.h>

#include <chrono>

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/api_exception.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/services/cashier_sessions_api.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/cash_movements_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/scoped_time_zone.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

// Answers the summary printing and remembers which way it was asked.
class RecordingSummaryPrinting final : public PosSessionSummaryPrinting {
public:
  // What extractCloseSessionPrintPayload() answers. It is empty unless a test sets it, and a close
  // then prints from the session instead of from a payload.
  std::optional<Json> payload;
  QStringList calls;
  std::optional<CashierSession> printedSession;
  // -1 means that no session summary was printed, which keeps it apart from a summary printed with
  // 0 movements.
  int printedMovements = -1;

  std::optional<Json> extractCloseSessionPrintPayload(const Json&) override { return payload; }
  QCoro::Task<PrintResult> printSessionSummaryFromClosePayload(Json, qint64 sessionId) override {
    // The prefix tells which of the two print methods ran and the rest is the session id, as in
    // "payload:7" or "session:7", so one list comparison checks way, id and number of calls.
    calls << QStringLiteral("payload:") + QString::number(sessionId);
    co_return PrintResult::ok(1);
  }
  QCoro::Task<PrintResult> printSessionSummaryFromSession(QList<CashMovement> movements,
                                                                       CashierSession session) override {
    calls << QStringLiteral("session:") + session.id;
    printedSession = session;
    printedMovements = static_cast<int>(movements.size());
    co_return PrintResult::ok(1);
  }
};

// Builds an open session as the back end stores it, with 100 opening cash and the Morning shift. A
// terminalId of 0 leaves the terminal key out altogether, which gives a session that names no
// terminal.
backend::Json openSessionRecord(int id, int terminalId, const char* openedAt) {
  backend::Json session = {{"id", id},           {"status", "open"},        {"opening_cash", 100.0},
                           {"opened_at", openedAt}, {"closed_at", nullptr}, {"cashier_name", "Demo Cashier"},
                           {"business_shift_id", 1}, {"business_shift", {{"id", 1}, {"name", "Morning"}}}};
  if (terminalId > 0) session["pos_terminal_id"] = terminalId;
  return session;
}

class SessionTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signIn();
    // Stored under the same pair of keys, "1" and "1", that storedSessionId() and the tests use.
    // The name given here is the register name the tests expect, with or without an open session.
    storage()->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                           TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  }

  // Read from the container at each call and not kept, so the helpers also work on the container
  // that is there after restart().
  std::shared_ptr<PosOperationalStorage> storage() { return container().read(posOperationalStorageProvider); }
  std::optional<qint64> storedSessionId() { return storage()->getSessionId(QStringLiteral("1"), QStringLiteral("1")); }
  PosSessionNotifier& sessions() { return container().notifier(posSessionProvider); }
  PosSessionState state() { return container().read(posSessionProvider); }
  static QString path(const QString& rest) { return branchPath("cashier-sessions") + rest; }
  // Waits for the reload every build schedules, so a test's own reload is alone.
  void settle() { ORVO_WAIT_TRUE(!state().isLoading); }
  // Starts again on the stored session (no new sign-in) with the receipt job on and the session summaries
  // printed to the recorder it answers.
  std::shared_ptr<RecordingSummaryPrinting> restartPrintingSummaries() {
    auto printing = std::make_shared<RecordingSummaryPrinting>();
    // Set before restart(), so that the container used from then on hands out the recorder. The
    // closing tests rely on this when they look at its calls.
    extraOverrides_ = {posSessionSummaryPrintingProvider.overrideWithValue(printing)};
    restart();
    // The stored sign-in and then the tenant are resolved before the settings are read and
    // changed.
    runTask(container().future(authProvider));
    runTask(container().future(tenantProvider));
    AppSettings settings = container().read(appSettingsProvider);
    // Works on a copy: only the job with the id "receipt" is switched on, and nothing takes effect
    // until setState() below puts the copy back.
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String("receipt")) job.enabled = true;
    }
    container().notifier(appSettingsProvider).setState(settings);
    settle();
    return printing;
  }
};

// Whatever id was stored (none, 1 or 44), a refresh must end without a session and with the stored
// id gone. The terminal's name and the cashier's name are still shown, since they do not depend on
// an open session.
TEST_F(SessionTest, NoOpenSessionAnywhere) {
  const struct {
    const char* name;
    std::optional<qint64> stored;
  } cases[] = {{"nothing stored", std::nullopt}, {"a stored id of a closed session", 1}, {"a stored id unknown", 44}};
  settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The id is written anew for each case because the refresh of the case before has cleared it.
    storage()->setSessionId(QStringLiteral("1"), QStringLiteral("1"), c.stored);
    runTask(sessions().refresh());
    const PosSessionInfo info = state().info;
    EXPECT_TRUE(info.hasTerminal);
    EXPECT_FALSE(info.isOpen);
    EXPECT_EQ(info.cashierSessionId, std::nullopt);
    EXPECT_EQ(info.registerName, QStringLiteral("Front Counter"));
    EXPECT_EQ(info.cashier, QStringLiteral("Demo Cashier"));
    EXPECT_EQ(state().session, std::nullopt);
    EXPECT_EQ(storedSessionId(), std::nullopt);
  }
}

TEST_F(SessionTest, WithoutATerminalNothingIsAsked) {
  storage()->clearTerminal(QStringLiteral("1"), QStringLiteral("1"));
  settle();
  // Cleared after settle(), so that only requests made by the refresh below are looked at.
  backend().clearRequests();
  runTask(sessions().refresh());
  EXPECT_FALSE(state().info.hasTerminal);
  EXPECT_EQ(state().info.registerName, QStringLiteral("—"));
  EXPECT_EQ(state().info.cashier, QStringLiteral("Demo Cashier"));
  EXPECT_TRUE(requestsTo(path(QStringLiteral("/current"))).empty());
}

TEST_F(SessionTest, TheLatestOpenSessionOfTheTerminalFromTheList) {
  // Sessions 2 and 3 are on terminal 1, opened at 09:00 and 10:00. Session 4 was opened last, at
  // 11:00, but on terminal 2, so picking by time alone would give 4 where 3 is expected.
  records("cashier_sessions").push_back(openSessionRecord(2, 1, "2024-05-01T09:00:00Z"));
  records("cashier_sessions").push_back(openSessionRecord(3, 1, "2024-05-01T10:00:00Z"));
  records("cashier_sessions").push_back(openSessionRecord(4, 2, "2024-05-01T11:00:00Z"));
  settle();
  // With no current session in the answer, the refresh has to go on to the list.
  backend().failNext("GET", path(QStringLiteral("/current")), 404, backend::Json{{"message", "No open session."}});
  runTask(sessions().refresh());
  EXPECT_TRUE(state().info.isOpen);
  EXPECT_EQ(state().info.cashierSessionId, 3);
  EXPECT_EQ(state().info.shift, QStringLiteral("Morning"));
  // The session found in the list is also stored, so it can be looked up by its id later.
  EXPECT_EQ(storedSessionId(), 3);
}

// Follows the last fallback: /current answers 404, the list shows nothing for this terminal, and
// the stored id 8 is then tried by itself. It is taken when its record names terminal 1 or no
// terminal, and dropped when it names terminal 2.
TEST_F(SessionTest, TheStoredIdResumesASessionTheListDoesNotShow) {
  const struct {
    const char* name;
    int terminal;  // of the stored session; 0: names none
    bool taken;
  } cases[] = {{"of this terminal", 1, true}, {"naming no terminal", 0, true}, {"of another terminal", 2, false}};
  settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces all sessions, so 8 is the only one the back end holds and only its terminal differs
    // between the cases.
    records("cashier_sessions") = backend::Json::array({openSessionRecord(8, c.terminal, "2024-05-01T09:00:00Z")});
    storage()->setSessionId(QStringLiteral("1"), QStringLiteral("1"), 8);
    // Both answers are set up inside the loop, since every case runs its own refresh.
    backend().failNext("GET", path(QStringLiteral("/current")), 404, backend::Json{{"message", "No open session."}});
    // The first page lists only another terminal's session.
    backend().failNext("GET", path(QString()), backend::HttpResponse::json(200, backend::Json{{"data", backend::Json::array({openSessionRecord(9, 2, "2024-05-01T08:00:00Z")})}}));
    runTask(sessions().refresh());
    EXPECT_EQ(state().info.isOpen, c.taken);
    EXPECT_EQ(state().info.cashierSessionId, c.taken ? std::optional<qint64>(8) : std::nullopt);
  }
}

// A back end that fails with 503 says nothing about the session, so the shown session and its
// stored id stay. This differs from NoOpenSessionAnywhere, where the back end does answer and the
// stored id is cleared.
TEST_F(SessionTest, AShownSessionSurvivesAnUnreachableBackEnd) {
  records("cashier_sessions").push_back(openSessionRecord(2, 1, "2024-05-01T09:00:00Z"));
  settle();
  runTask(sessions().refresh());
  ASSERT_EQ(state().info.cashierSessionId, 2);
  // Both the current session and the list must fail; if the list still answered, it could supply
  // session 2 and the test would not show that the state was kept.
  backend().failNext("GET", path(QStringLiteral("/current")), 503);
  backend().failNext("GET", path(QString()), 503);
  runTask(sessions().refresh());
  EXPECT_TRUE(state().info.isOpen);
  EXPECT_EQ(state().session->id, QStringLiteral("2"));
  EXPECT_EQ(storedSessionId(), 2);
}

// Shift 12 is refused, and the notifier sends a second request with the shift that covers the
// present time. At 12:30 UTC it is 15:30 in Riyadh, so that is shift 2, Evening. The requests must
// therefore carry 12 and then 2, and there must be no third.
TEST_F(SessionTest, ARefusedShiftIsRetriedOnceWithTheShiftRunningNow) {
  // The shift is chosen by local time, so both the zone and the clock are fixed; otherwise the
  // expected shift would depend on when and where the test runs.
  const ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2024-03-04T12:30:00Z"), Qt::ISODate));  // 15:30: evening
  const ScopedClockOverride useClock(clock);
  settle();
  backend().clearRequests();
  runTask(sessions().openSession(QStringLiteral("12"), 150));
  const auto opens = requestsTo(path(QStringLiteral("/open")));
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].json->value("business_shift_id", backend::Json()), 12);
  EXPECT_EQ(opens[1].json->value("business_shift_id", backend::Json()), 2);
  EXPECT_TRUE(state().info.isOpen);
  EXPECT_EQ(state().info.shift, QStringLiteral("Evening"));
  EXPECT_EQ(state().info.registerName, QStringLiteral("Front Counter"));
  EXPECT_EQ(storedSessionId(), state().info.cashierSessionId);

  // Any other refusal goes to the caller as it is, once.
  backend().clearRequests();
  // The session opened above is still open, so this attempt is refused for a reason other than the
  // shift.
  try {
    runTask(sessions().openSession(std::nullopt, 150));
    ADD_FAILURE() << "a second session on the terminal must be refused";
  } catch (...) {
    // std::current_exception() gives the caught exception only while its handler runs, so the
    // check has to stay inside the catch block.
    EXPECT_TRUE(PosSessionNotifier::isAlreadyOpenError(std::current_exception()));
  }
  // One request shows that this refusal did not set off the retry.
  EXPECT_EQ(requestsTo(path(QStringLiteral("/open"))).size(), 1u);
}

// The shifts are read again after a refused shift; when they cannot be read, the device keeps the shifts it
// holds (and names the session's shift from them) instead of holding none from then on.
TEST_F(SessionTest, ShiftsThatCannotBeReadAfterARefusedShiftKeepThoseHeld) {
  const ScopedTimeZone riyadh("Asia/Riyadh");
  FakeClock clock(QDateTime::fromString(QStringLiteral("2024-03-04T12:30:00Z"), Qt::ISODate));  // 15:30: evening
  const ScopedClockOverride useClock(clock);
  settle();
  const std::optional<QList<BusinessShift>> held =
      storage()->getBusinessShifts(QStringLiteral("1"), QStringLiteral("1"));
  // Without shifts held beforehand, the comparison further down would prove nothing.
  ASSERT_TRUE(held && !held->isEmpty());
  // Makes the reading of the shifts that follows the refusal fail; the opening requests themselves
  // are answered as usual.
  backend().failNext("GET", branchPath("business-shifts"), 500);
  backend().clearRequests();
  runTask(sessions().openSession(QStringLiteral("12"), 150));
  // The second request shows that the retry still takes place, now with a shift picked from those
  // the device holds.
  ASSERT_EQ(requestsTo(path(QStringLiteral("/open"))).size(), 2u);
  EXPECT_EQ(storage()->getBusinessShifts(QStringLiteral("1"), QStringLiteral("1")), held);
  EXPECT_TRUE(state().info.isOpen);
  EXPECT_EQ(state().info.shift, QStringLiteral("Evening"));
}

// openSession() reports the missing terminal by throwing an ApiException with a fixed message.
// ADD_FAILURE() covers a call that returns normally, and an exception of another type is not
// caught here and fails the test too.
TEST_F(SessionTest, OpeningNeedsATenantAndATerminal) {
  settle();
  storage()->clearTerminal(QStringLiteral("1"), QStringLiteral("1"));
  try {
    runTask(sessions().openSession(std::nullopt, 10));
    ADD_FAILURE() << "no terminal";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No terminal registered on this device."));
  }
}

// Goes through closeSession() in three states: without a session it returns an empty result, with
// an open draft it throws and changes nothing, and with the confirmation it closes, clears the
// stored id and prints.
TEST_F(SessionTest, ClosingWithOpenInvoicesNeedsTheConfirmation) {
  const std::shared_ptr<RecordingSummaryPrinting> printing = restartPrintingSummaries();

  // Nothing open: nothing is sent.
  backend().clearRequests();
  EXPECT_EQ(runTask(sessions().closeSession(10)), SessionCloseResult{});
  EXPECT_TRUE(backend().requests().empty());

  runTask(sessions().openSession(std::nullopt, 100));
  const QString id = state().session->id;
  // The draft counts against this session because its cashier_session_id carries the session's id.
  records("invoices").push_back({{"id", 9100}, {"ref", "D-9100"}, {"draft", true}, {"status", "draft"},
                                 {"cashier_session_id", id.toLongLong()}, {"total_incl_vat", 20.0}});
  try {
    runTask(sessions().closeSession(100));
    ADD_FAILURE() << "an open draft of the session must block the close";
  } catch (const CashierSessionCloseBlockedException& e) {
    ASSERT_EQ(e.blockers().size(), 1);
    EXPECT_EQ(resolveOpenInvoiceBlockerId(e.blockers().first()), 9100);
  }
  // The refused close leaves the session open and its id stored, so the same session can be closed
  // again below.
  EXPECT_TRUE(state().info.isOpen);
  EXPECT_EQ(storedSessionId(), id.toLongLong());

  const SessionCloseResult closed = runTask(sessions().closeSession(100, true));
  // The refused attempt may have left a close request of its own, so the last one is read; the
  // second argument of closeSession() must arrive in it as "confirm".
  EXPECT_EQ(requestsTo(path(QStringLiteral("/") + id + QStringLiteral("/close"))).back().json->value("confirm", backend::Json()),
            true);
  EXPECT_FALSE(state().info.isOpen);
  EXPECT_EQ(state().session, std::nullopt);
  EXPECT_EQ(storedSessionId(), std::nullopt);
  // No summary in the answer: printed from the session as it closed.
  EXPECT_EQ(printing->calls, QStringList{QStringLiteral("session:") + id});
  EXPECT_EQ(printing->printedSession->status, QStringLiteral("closed"));
  // 0 and not -1: the session summary was printed, with an empty list of movements.
  EXPECT_EQ(printing->printedMovements, 0);
  ASSERT_TRUE(closed.printResult);
  EXPECT_TRUE(closed.printResult->success);
  // The close also has to reach the repository's sessions, where the closed one is expected first.
  const std::vector<CashierSession> cached =
      runTask(container().read(posCashierSessionsRepositoryProvider)->getSessions(kDemoBranch));
  ASSERT_FALSE(cached.empty());
  EXPECT_EQ(cached.front().id, id);
  EXPECT_FALSE(cached.front().isOpen());
}

// The session shown at the till is the one read at its last reload; the sales and cash movements since
// then are only in the back end's answer to the close, and the summary printed at close takes them from it.
TEST_F(SessionTest, TheSummaryPrintedAtCloseHasTheFiguresOfTheClose) {
  const std::shared_ptr<RecordingSummaryPrinting> printing = restartPrintingSummaries();

  runTask(sessions().openSession(std::nullopt, 100));
  const QString id = state().session->id;
  // A cash sale of 50 and a pay-in of 20 after the opening; the session is not read again before the close.
  records("invoices").push_back({{"id", 9200}, {"ref", "S-9200"}, {"status", "issued"}, {"payment_status", "close"},
                                 {"payment_method", "cash"}, {"total", 50.0}, {"cashier_session_id", id.toLongLong()}});
  // Written straight into the back end's records, like the sale above, so the session state at the
  // till knows nothing of either.
  records("cash_movements").push_back({{"id", 700}, {"type", "pay_in"}, {"amount", 20.0}, {"note", "Float"},
                                       {"cashier_session_id", id.toLongLong()}});

  // 170 is the opening 100 plus the cash sale of 50 plus the pay-in of 20. The same sum must come
  // back below as expected_cash; a summary made from the session as it was opened would lack the
  // 70 added since.
  runTask(sessions().closeSession(170));
  ASSERT_TRUE(printing->printedSession);
  // Refers to the session held by the recorder, so it is valid only until another summary is
  // printed.
  const Json& raw = printing->printedSession->raw;
  EXPECT_DOUBLE_EQ(parseMoney(firstPresentValue(raw, "cash_sales")), 50);
  EXPECT_DOUBLE_EQ(parseMoney(firstPresentValue(raw, "cash_in")), 20);
  EXPECT_DOUBLE_EQ(parseMoney(firstPresentValue(raw, "opening_cash")), 100);
  EXPECT_DOUBLE_EQ(parseMoney(firstPresentValue(raw, "expected_cash")), 170);
  EXPECT_EQ(printing->printedMovements, 1);
  EXPECT_EQ(printing->printedSession->id, id);
  EXPECT_EQ(printing->printedSession->status, QStringLiteral("closed"));
  EXPECT_FALSE(printing->printedSession->isOpen());

  // The cached copy of the closed session keeps the same figures.
  const std::vector<CashierSession> cached =
      runTask(container().read(posCashierSessionsRepositoryProvider)->getSessions(kDemoBranch));
  ASSERT_FALSE(cached.empty());
  EXPECT_DOUBLE_EQ(parseMoney(firstPresentValue(cached.front().raw, "expected_cash")), 170);
}

// The movements come from one of three places: nowhere while no session is open, the back end when
// the session record has none, and the record itself after a reload. The requests made tell which
// one was used.
TEST_F(SessionTest, TheMovementsOfTheOpenSession) {
  settle();
  // Asks the provider again at each call, so every use sees the movements as they are at that
  // point.
  auto movements = [this] { return runTask(container().future(cashMovementsProvider)); };
  backend().clearRequests();
  EXPECT_TRUE(movements().isEmpty());
  EXPECT_TRUE(backend().requests().empty()) << "no open session: nothing is asked";

  runTask(sessions().openSession(std::nullopt, 100));
  const QString id = state().session->id;
  // Goes to the API directly and not through the session notifier, so the session held in the
  // state is not reloaded and still lacks this pay-in.
  runTask(container().read(cashierSessionsApiProvider)->createCashMovement(QStringLiteral("float"), id, QStringLiteral("pay_in"), 25));
  // The session opened here carries no movements: the back end is asked.
  EXPECT_EQ(movements().size(), 1);
  // After a reload the session record carries them.
  runTask(sessions().refresh());
  // Cleared after the refresh and before the movements are read, so a request for them would show
  // up below.
  backend().clearRequests();
  EXPECT_EQ(movements().size(), 1);
  EXPECT_TRUE(requestsTo(path(QStringLiteral("/") + id + QStringLiteral("/cash-movements"))).empty());
}

// The label is the time from the start to the clock's now, in whole hours and minutes: 125 minutes
// give "2h 5m" and 59 seconds give "0h 0m". A start 30 seconds ahead gives "0h 0m" and not a
// negative time, and no start gives a dash. The last case passes its start in local time and must
// still count 61 minutes, whatever the zone.
TEST(PosSessionDurationLabelTest, HoursAndMinutesOnTheProcessClock) {
  FakeClock clock(QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00Z"), Qt::ISODate));
  const ScopedClockOverride useClock(clock);
  const QDateTime now = clock.now();
  const struct {
    std::optional<QDateTime> start;
    const char* label;
  } cases[] = {{std::nullopt, "—"},
               {now.addSecs(-125 * 60), "2h 5m"},
               {now.addSecs(30), "0h 0m"},
               {now.addSecs(-59), "0h 0m"},
               {now.toLocalTime().addSecs(-61 * 60), "1h 1m"}};
  for (const auto& c : cases) EXPECT_EQ(posSessionDurationLabel(c.start), QString::fromUtf8(c.label));
}

// An already open session is recognised by the message alone, in any letter case and also with
// words in between, as in "already has an open". A refused shift is recognised by an error on the
// field business_shift_id or by its message; the general "The given data was invalid." is not
// enough when the error is on another field.
TEST(PosSessionErrorsTest, AlreadyOpenAndBusinessShiftRefusals) {
  // Wraps the message in an exception_ptr, which isAlreadyOpenError() takes, while
  // isInvalidBusinessShiftError() takes the ApiException itself.
  const auto already = [](const char* message) {
    return PosSessionNotifier::isAlreadyOpenError(std::make_exception_ptr(ApiException(QString::fromUtf8(message))));
  };
  EXPECT_TRUE(already("This terminal already has an open cashier session."));
  EXPECT_TRUE(already("Session ALREADY OPEN"));
  EXPECT_FALSE(already("Failed to open session."));
  EXPECT_TRUE(PosSessionNotifier::isInvalidBusinessShiftError(
      ApiException(QStringLiteral("The given data was invalid."),
                   ApiFieldErrors{{QStringLiteral("business_shift_id"), {QStringLiteral("The selected business shift id is invalid.")}}})));
  EXPECT_TRUE(PosSessionNotifier::isInvalidBusinessShiftError(ApiException(QStringLiteral("Invalid business shift."))));
  EXPECT_FALSE(PosSessionNotifier::isInvalidBusinessShiftError(
      ApiException(QStringLiteral("The given data was invalid."),
                   ApiFieldErrors{{QStringLiteral("opening_cash"), {QStringLiteral("Must be a number.")}}})));
}

}  // namespace
}  // namespace orvo::test
