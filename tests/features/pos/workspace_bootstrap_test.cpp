// The workspace bootstrap against the local back end: the steps it shows, its time limits on an injected
// clock when the back end does not answer, what it leaves loaded when it does, and its runs.
#include <gtest/gtest.h>

#include <chrono>

#include "core/device/device_store_providers.h"
#include "core/device/pos_device_id.h"
#include "core/device/pos_operational_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/providers/pos_table_status_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/providers/pos_workspace_bootstrap_provider.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using Phase = PosWorkspaceBootstrapPhase;

// Waits for a bootstrap run in the test's event loop.
void finish(SharedTask<void> run) {
  runTask([](SharedTask<void> awaited) -> QCoro::Task<> { co_await awaited; }(std::move(run)));
}

class WorkspaceBootstrapTest : public SellingFixture {
protected:
  PosWorkspaceBootstrapNotifier& bootstrap() { return container().notifier(posWorkspaceBootstrapProvider); }
  PosWorkspaceBootstrapState state() { return container().read(posWorkspaceBootstrapProvider); }

  // Every percent the bootstrap shows, each once in a row.
  void recordPercents() {
    watch_ = container().listen(posWorkspaceBootstrapProvider,
                                [this](const std::optional<PosWorkspaceBootstrapState>&, const PosWorkspaceBootstrapState& next) {
                                  if (percents_.isEmpty() || percents_.last() != next.percent()) percents_ << next.percent();
                                });
  }

  // The loads of the first two steps answer only after `ms` of real time (longer than any test runs: the
  // fake clock decides when their limits are reached).
  void slowLoads(int ms) {
    for (const char* resource :
         {"categories", "addon-groups", "products", "order-types", "waiters", "tax-codes", "payment-methods"}) {
      backend().setDelay("GET", branchPath(resource), ms);
    }
  }

  // The loads still waiting for the back end end with it, while this test's container is alive.
  void stopTheBackEndAndSettle() {
    backend().stop();
    ORVO_WAIT_TRUE_FOR(bootstrap().behindThePos().isDone() && !container().read(posCatalogSyncProvider).isSyncing &&
                           !container().read(posOrderTypesProvider).loading &&
                           !container().read(posPaymentMethodsProvider).isLoading() &&
                           !container().read(mgmtTaxRatesProvider).isLoading() &&
                           !container().read(posWaitersProvider).isLoading(),
                       60000);
  }

  ProviderSubscription watch_;
  QList<int> percents_;
};

TEST_F(WorkspaceBootstrapTest, AnUnansweringBackEndStillGivesAReadyWorkspaceWithinTheLimits) {
  signIn();
  FakeClock clock;
  const ScopedClockOverride useClock(clock);
  slowLoads(30000);
  recordPercents();

  const SharedTask<void> run = bootstrap().ensureStarted();
  EXPECT_EQ(state().step, 1);
  EXPECT_EQ(state().title, QStringLiteral("Loading products…"));
  clock.advance(3999ms);
  EXPECT_EQ(state().step, 1) << "the catalogue has its full four seconds";
  clock.advance(1ms);
  ORVO_WAIT_EQ(state().step, 2);
  EXPECT_EQ(state().title, QStringLiteral("Loading order types, payments & tax…"));
  clock.advance(3999ms);
  EXPECT_EQ(state().phase, Phase::running);
  clock.advance(1ms);
  ORVO_WAIT_TRUE(state().phase == Phase::ready);
  EXPECT_TRUE(run.isDone());
  EXPECT_EQ(state().step, 9);
  EXPECT_EQ(state().title, QStringLiteral("Ready"));
  EXPECT_EQ(percents_, (QList<int>{0, 11, 22, 100}));
  stopTheBackEndAndSettle();
}

TEST_F(WorkspaceBootstrapTest, AReachableBackEndLeavesTheWorkspaceLoaded) {
  // This device is the demo branch's front counter, whose session is open.
  prefs_->setString(QString::fromLatin1(PosDeviceId::kKey), QStringLiteral("demo-front-counter"));
  records("cashier_sessions").push_back({{"id", 2},
                                         {"status", "open"},
                                         {"pos_terminal_id", 1},
                                         {"pos_terminal", {{"id", 1}, {"name", "Front Counter"}}},
                                         {"opening_cash", 150.0},
                                         {"opened_at", "2024-05-01T06:00:00Z"},
                                         {"closed_at", nullptr}});
  signIn();
  recordPercents();
  const auto sessionWatch = container().listen(posSessionProvider, [](auto, auto) {});
  finish(bootstrap().ensureStarted());
  ASSERT_EQ(state().phase, Phase::ready);
  EXPECT_EQ(percents_, (QList<int>{0, 11, 22, 100}));
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedOrderTypeId, QStringLiteral("1"));  // the primary type
  EXPECT_EQ(container().read(posPaymentMethodsListProvider).size(), 3);
  const size_t methodRequests = requestsTo(branchPath("payment-methods")).size();

  // Behind the open screen: the terminal is bound, the open session shown and its id stored.
  ORVO_WAIT_TRUE(container().read(posSessionProvider).info.isOpen);
  const PosSessionInfo info = container().read(posSessionProvider).info;
  EXPECT_EQ(info.cashierSessionId, 2);
  EXPECT_EQ(info.registerName, QStringLiteral("Front Counter"));
  const auto storage = container().read(posOperationalStorageProvider);
  EXPECT_EQ(storage->getTerminal(QStringLiteral("1"), QStringLiteral("1"))->id, 1);
  EXPECT_EQ(storage->getSessionId(QStringLiteral("1"), QStringLiteral("1")), 2);
  finish(bootstrap().behindThePos());
  EXPECT_FALSE(container().read(posTableStatusProvider).tables.isEmpty());
  // The methods were known when the workspace was ready: they were not asked for again behind it.
  EXPECT_EQ(requestsTo(branchPath("payment-methods")).size(), methodRequests);

  // Ready stays ready: no new run.
  const int runs = bootstrap().runNumber();
  finish(bootstrap().ensureStarted());
  EXPECT_EQ(bootstrap().runNumber(), runs);
}

TEST_F(WorkspaceBootstrapTest, OneRunForEveryCallerAndRetryAfterATenantComes) {
  // Nobody signed in: no tenant, the run fails at once.
  runTask(container().future(authProvider));
  finish(bootstrap().ensureStarted());
  EXPECT_EQ(state().phase, Phase::failed);
  EXPECT_EQ(state().error, QStringLiteral("Workspace not ready"));
  EXPECT_EQ(state().step, 0);
  EXPECT_EQ(state().title, QStringLiteral("Preparing workspace…"));

  signIn();
  const SharedTask<void> first = bootstrap().retry();
  const SharedTask<void> second = bootstrap().ensureStarted();
  EXPECT_EQ(bootstrap().runNumber(), 2);
  runTask([](SharedTask<void> a, SharedTask<void> b) -> QCoro::Task<> {
    co_await a;
    co_await b;
  }(first, second));
  EXPECT_EQ(state().phase, Phase::ready);
  EXPECT_EQ(bootstrap().runNumber(), 2);
}

TEST_F(WorkspaceBootstrapTest, ARetryDuringTheLoadsStopsTheOldRun) {
  signIn();
  FakeClock clock;
  const ScopedClockOverride useClock(clock);
  slowLoads(30000);
  bootstrap().ensureStarted();
  clock.advance(4000ms);
  ORVO_WAIT_EQ(state().step, 2);

  bootstrap().retry();
  EXPECT_EQ(state().phase, Phase::running);
  EXPECT_EQ(state().step, 1);
  // The old run's loads end now; it neither declares the workspace ready nor goes on behind it.
  clock.advance(4000ms);
  ORVO_WAIT_EQ(state().step, 2);
  EXPECT_EQ(state().phase, Phase::running);
  clock.advance(4000ms);
  ORVO_WAIT_TRUE(state().phase == Phase::ready);
  EXPECT_EQ(bootstrap().runNumber(), 2);
  stopTheBackEndAndSettle();
}

}  // namespace
}  // namespace orvo::test
