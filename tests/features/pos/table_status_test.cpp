// The table board: its refresh, the adaptive poll on an injected clock, the selected table of the order
// kept in line with the board, and answers that land in the order they were asked for.
#include <gtest/gtest.h>

#include <chrono>

#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "tenant_switching.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;

// The interval depends on the share of occupied tables and drops in steps. Of ten tables, up to 2
// occupied give 60 seconds, 3 and 4 give 45, 5 and 6 give 30, 7 and 8 give 15, and from 9 on it is
// 10. Both sides of every step are listed, so a shifted limit shows up.
TEST(TablePollIntervalTest, ShortensAsTheFloorFills) {
  const struct {
    int occupied;
    int seconds;
  } cases[] = {{0, 60}, {1, 60}, {2, 60}, {3, 45}, {4, 45}, {5, 30}, {6, 30}, {7, 15}, {8, 15}, {9, 10}, {10, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(tablePollInterval(c.occupied, 10), std::chrono::seconds(c.seconds)) << c.occupied << " of 10";
  }
}

class TableStatusTest : public SellingFixture {
protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signIn();
    // Cuts the fixture's invoices loose from the tables, so that the statuses written by
    // setOccupied() alone describe the board.
    for (backend::Json& invoice : records("invoices")) invoice["tag_id"] = nullptr;
    setOccupied(0);
  }

  // Ten tables, the first `occupied` of them occupied.
  void setOccupied(int occupied) {
    backend::Json tags = backend::Json::array();
    for (int i = 1; i <= 10; ++i) {
      std::string name = "T";
      name += std::to_string(i);
      tags.push_back({{"id", i}, {"name", name}, {"status", i <= occupied ? "occupied" : "available"}});
    }
    // Replaces the whole list; a board already loaded changes only with its next refresh or poll.
    records("tags") = tags;
  }

  PosTableStatusNotifier& tables() { return container().notifier(posTableStatusProvider); }
  PosTableStatusState board() { return container().read(posTableStatusProvider); }
  size_t tagRequests() const { return requestsTo(branchPath("tags")).size(); }

  FakeClock clock_;
  // Declared after clock_ because it uses it: members are built in this order and destroyed in
  // reverse, so the override ends while the clock still exists.
  ScopedClockOverride useClock_{clock_};
};

TEST_F(TableStatusTest, ThePollIntervalFollowsTheOccupiedShare) {
  runTask(tables().startPolling());
  EXPECT_EQ(board().tables.size(), 10);
  EXPECT_EQ(clock_.nextTimerIn(), 60s);
  const struct {
    int occupied;
    std::chrono::seconds interval;
  } steps[] = {{2, 60s}, {3, 45s}, {4, 45s}, {5, 30s}, {6, 30s}, {7, 15s}, {8, 15s}, {9, 10s}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.occupied);
    setOccupied(step.occupied);
    // The poll itself brings the new board and arms the next one.
    const size_t before = tagRequests();
    // Advances by exactly the time left on the armed timer, which was set from the previous board.
    // For the step to 3 occupied that is still 60 seconds, and only the answer to this poll arms
    // 45.
    clock_.advance(*clock_.nextTimerIn());
    // A request is counted before its answer is on the board and the next timer is armed, so all
    // three are awaited together.
    ORVO_WAIT_TRUE(tagRequests() == before + 1 && board().occupiedCount() == step.occupied &&
                   clock_.nextTimerIn() == step.interval);
  }
  tables().stopPolling();
  EXPECT_EQ(clock_.nextTimerIn(), std::nullopt);
  EXPECT_FALSE(board().pollingEnabled);
}

// Polling stays switched on while no timer is armed, so pollingEnabled by itself does not mean
// that a poll is coming.
TEST_F(TableStatusTest, AnEmptyBoardIsNeverPolled) {
  records("tags") = backend::Json::array();
  runTask(tables().startPolling());
  EXPECT_TRUE(board().pollingEnabled);
  EXPECT_TRUE(board().tables.isEmpty());
  EXPECT_EQ(clock_.nextTimerIn(), std::nullopt);
}

TEST_F(TableStatusTest, TheForegroundDecidesWhetherThePollIsArmed) {
  setOccupied(9);
  runTask(tables().startPolling());
  ASSERT_EQ(clock_.nextTimerIn(), 10s);
  tables().setScreenActive(false);
  EXPECT_EQ(clock_.nextTimerIn(), std::nullopt);

  const size_t before = tagRequests();
  tables().setScreenActive(true);
  EXPECT_EQ(clock_.nextTimerIn(), 10s) << "the full interval, no refresh at once";
  clock_.advance(4s);
  tables().setScreenActive(true);  // a second screen reporting the same resume
  // 10 seconds less the 4 that passed: reporting an active screen again must leave the running
  // timer alone. If it started over, screens reporting often enough could put the poll off again
  // and again.
  EXPECT_EQ(clock_.nextTimerIn(), 6s);
  EXPECT_EQ(tagRequests(), before);
}

TEST_F(TableStatusTest, StoppingDuringARefreshStoresTheAnswerButArmsNothing) {
  setOccupied(3);
  // Switches polling on by setting the state, without the refresh that startPolling() makes, so
  // the one started below is the only one.
  tables().setState([] {
    PosTableStatusState polling;
    polling.pollingEnabled = true;
    return polling;
  }());
  // The delay keeps the refresh under way while stopPolling() is called; when the answer comes,
  // polling is already off.
  backend().setDelay("GET", branchPath("tags"), 200);
  QCoro::Task<> refresh = tables().refreshNow();
  EXPECT_TRUE(board().loading);
  tables().stopPolling();
  runTask(std::move(refresh));
  EXPECT_EQ(board().tables.size(), 10);
  EXPECT_FALSE(board().loading);
  EXPECT_EQ(clock_.nextTimerIn(), std::nullopt);
}

TEST_F(TableStatusTest, AFailedRefreshKeepsTheBoardAndPollsOnlyAFilledOne) {
  runTask(tables().startPolling());
  backend().failNext("GET", branchPath("tags"), 503, backend::Json{{"message", "Tables are down."}});
  runTask(tables().refreshNow());
  EXPECT_EQ(board().error, QStringLiteral("Tables are down."));
  EXPECT_EQ(board().tables.size(), 10);
  // Polling goes on after the failure, at the interval for the kept board with none of its 10
  // tables occupied.
  EXPECT_EQ(clock_.nextTimerIn(), 60s);

  // A failure on an empty board arms nothing.
  restart();
  signIn();
  // After the restart no board has been loaded yet, so this failure leaves nothing to poll for.
  backend().failNext("GET", branchPath("tags"), 503, backend::Json{{"message", "Tables are down."}});
  runTask(container().notifier(posTableStatusProvider).startPolling());
  EXPECT_EQ(board().error, QStringLiteral("Tables are down."));
  EXPECT_EQ(clock_.nextTimerIn(), std::nullopt);
}

TEST_F(TableStatusTest, ARefreshNeverDetachesTheOrderFromItsDraft) {
  PosOrderTypesNotifier& order = container().notifier(posOrderTypesProvider);
  order.selectTable(PosTable{.id = QStringLiteral("2"), .name = QStringLiteral("T2"), .draftInvoiceId = QStringLiteral("9001")});
  order.setDraftInvoiceId(QStringLiteral("9001"));

  // The board lists table 2 without its draft (another terminal, a late index): the order keeps its draft,
  // so the next sale updates that draft instead of opening a second invoice.
  runTask(tables().refreshNow());
  PosOrderTypesState state = container().read(posOrderTypesProvider);
  ASSERT_TRUE(state.selectedTable);
  EXPECT_EQ(state.selectedTable->name, QStringLiteral("T2"));
  // "available" comes from the board, so the selected table was brought up to date; only the
  // order's draft id was left as it was.
  EXPECT_EQ(state.selectedTable->rawStatus, QStringLiteral("available"));
  EXPECT_EQ(state.draftInvoiceId, QStringLiteral("9001"));

  // A selected table missing from the board stays as it was.
  const PosTable gone{.id = QStringLiteral("77"), .name = QStringLiteral("Patio")};
  order.selectTable(gone);
  order.setDraftInvoiceId(QStringLiteral("9002"));
  runTask(tables().refreshNow());
  state = container().read(posOrderTypesProvider);
  EXPECT_EQ(state.selectedTable, gone);
  EXPECT_EQ(state.draftInvoiceId, QStringLiteral("9002"));
}

TEST_F(TableStatusTest, RefreshesAnswerInTheOrderTheyWereAsked) {
  // Makes the first tag request, so a count of 2 below means that the older refresh has reached
  // the back end.
  runTask(tables().refreshNow());
  backend().setDelay("GET", branchPath("tags"), 300);
  QCoro::Task<> older = tables().refreshNow();
  ORVO_WAIT_TRUE(tagRequests() == 2);
  setOccupied(4);
  // Lifts the delay for the newer refresh only; the older request was already received with it.
  backend().clearFaults();
  QCoro::Task<> newer = tables().refreshNow();
  runTask(std::move(newer));
  // Waits for the slow answer as well, so that it has had its chance to overwrite the board before
  // the check.
  runTask(std::move(older));
  EXPECT_EQ(board().occupiedCount(), 4) << "the older, slower answer must not overwrite the newer one";
}

TEST_F(TableStatusTest, AnotherBranchNeverShowsTheOldBoard) {
  runTask(container().notifier(authProvider).logout());
  signIn(kOwnerEmail, kOwnerPassword);
  chooseOwnerBranch(container(), "21");
  // One table for branch 21 and two for branch 22, so the size of the board already tells whose
  // tables are shown.
  records("tags", "21", "21") = backend::Json::array({{{"id", 1}, {"name", "Harbor 1"}, {"status", "occupied"}}});
  records("tags", "21", "22") = backend::Json::array({{{"id", 5}, {"name", "Hilltop 5"}}, {{"id", 6}, {"name", "Hilltop 6"}}});
  // Held until the end of the test, so the board is being listened to while the branch changes.
  const auto watch = container().listen(posTableStatusProvider, [](auto, auto) {});
  runTask(tables().startPolling());
  ASSERT_EQ(board().tables.size(), 1);
  ASSERT_TRUE(clock_.nextTimerIn());

  chooseOwnerBranch(container(), "22");
  EXPECT_TRUE(board().tables.isEmpty());
  EXPECT_EQ(clock_.nextTimerIn(), std::nullopt) << "the old branch's poll ends with its board";
  // Polling does not carry over to the new branch and has to be started again there.
  runTask(tables().startPolling());
  ASSERT_EQ(board().tables.size(), 2);
  EXPECT_EQ(board().tables[0].name, QStringLiteral("Hilltop 5"));
}

}  // namespace
}  // namespace orvo::test
