// The waiters of the sale against the local back end: filled into the cache once per branch, refreshed on
// request, created with the next sort order, and the chosen waiter kept to its branch.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/models/api_exception.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "platform/async/spawn.h"

namespace orvo::test {
namespace {

QStringList namesOf(const QList<PosWaiter>& waiters) {
  QStringList names;
  for (const PosWaiter& w : waiters) names << w.name;
  return names;
}

// Every test starts signed in with an emptied request log, so the counts below cover only what the
// test itself causes. A test that restarts the app has to sign in again.
class WaitersTest : public SellingFixture {
public:
  PosWaitersNotifier& waiters() { return container().notifier(posWaitersProvider); }
  // Reads the list as it stands, without waiting, so a load has to be awaited first.
  QStringList shown() { return namesOf(container().read(posWaitersListProvider)); }
  // Counts every request to the branch's waiters path, whatever its method: a creation's POST goes
  // there too.
  std::size_t fetches() { return requestsTo(branchPath("waiters")).size(); }
  const QString waitersPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/waiters");

protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signIn();
    backend().clearRequests();
  }
};

TEST_F(WaitersTest, TheBranchIsFetchedOnceAndThenReadFromTheCache) {
  EXPECT_EQ(namesOf(runTask(container().future(posWaitersProvider))), (QStringList{"Omar", "Lina", "Sami"}));
  EXPECT_EQ(fetches(), 1u);
  runTask(waiters().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1")));

  // The selling screen opened again, in a new run.
  restart();
  signIn();
  EXPECT_EQ(namesOf(runTask(container().future(posWaitersProvider))), (QStringList{"Omar", "Lina", "Sami"}));
  runTask(waiters().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1")));
  EXPECT_EQ(shown(), (QStringList{"Omar", "Lina", "Sami"}));
  // The back end's log outlives the restart, so this 1 is still the fetch of the first run; the
  // second run added none.
  EXPECT_EQ(fetches(), 1u);
}

TEST_F(WaitersTest, AFailedFirstFetchStillMarksTheBranchUntilARefresh) {
  // Only one request fails. The load turns that failure into an empty list instead of throwing,
  // and the branch counts as cached, so ensureCachedFor sends nothing.
  backend().failNext("GET", waitersPattern, 500);
  EXPECT_TRUE(runTask(container().future(posWaitersProvider)).isEmpty());
  runTask(waiters().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1")));
  EXPECT_EQ(fetches(), 1u);
  EXPECT_TRUE(shown().isEmpty());

  runTask(waiters().refreshFromApi());
  EXPECT_EQ(shown(), (QStringList{"Omar", "Lina", "Sami"}));
  // The failed fetch and the refresh make 2.
  EXPECT_EQ(fetches(), 2u);
}

TEST_F(WaitersTest, RefreshesAtOnceShareOneFetch) {
  (void)runTask(container().future(posWaitersProvider));
  backend().clearRequests();
  // The delay keeps the first fetch unanswered while the second refresh arrives. QCoro tasks run
  // as soon as they are called, so both are under way before either is awaited.
  backend().setDelay("GET", waitersPattern, 100);
  QCoro::Task<> first = waiters().refreshFromApiFor(QStringLiteral("1"), QStringLiteral("1"));
  QCoro::Task<> second = waiters().refreshFromApiFor(QStringLiteral("1"), QStringLiteral("1"));
  runTask(std::move(first));
  runTask(std::move(second));
  EXPECT_EQ(fetches(), 1u);
  runTask(waiters().refreshFromApiFor(QString(), QStringLiteral("1")));  // an empty id does nothing
  EXPECT_EQ(fetches(), 1u);
}

// A refresh's fetch is shared with the loads that come meanwhile: when its starter goes, it still ends for
// the others.
TEST_F(WaitersTest, ASharedFetchOutlivesTheCallerThatStartedIt) {
  // The answer must stay out long enough for the load to join and the starter to be destroyed.
  backend().setDelay("GET", waitersPattern, 400);
  auto starter = std::make_unique<QObject>();
  spawn(starter.get(), [&] { return waiters().refreshFromApiFor(QStringLiteral("1"), QStringLiteral("1")); },
        "test.refresh");
  // The request must have reached the back end before the load begins, or the load might be the
  // one that starts the fetch.
  ORVO_WAIT_EQ(fetches(), 1u);
  QCoro::Task<> load = waiters().ensureCachedFor(QStringLiteral("1"), QStringLiteral("1"));
  starter.reset();
  runTask(std::move(load));
  EXPECT_EQ(namesOf(runTask(container().future(posWaitersProvider))), (QStringList{"Omar", "Lina", "Sami"}));
  // Still 1: the load took the result of the running fetch and did not send its own after the
  // starter went.
  EXPECT_EQ(fetches(), 1u);
}

TEST_F(WaitersTest, ANewWaiterTakesTheNextSortOrder) {
  struct Case {
    const char* name;
    std::vector<int> sortOrders;  // of the branch's active waiters
    // The highest order plus one, not the count plus one: 1, 4 and 2 give 5, and an empty branch
    // gives 1.
    int sent;
    // In sort order, not in the order stored: W3 has 2 and W2 has 4, so W3 comes first.
    QStringList listed;
  };
  const Case cases[] = {
      {"after 1, 4 and 2", {1, 4, 2}, 5, {"W1", "W3", "W2", "Zaid"}},
      {"the first waiter", {}, 1, {"Zaid"}},
  };
  for (const Case& c : cases) {
    backend::Json list = backend::Json::array();
    int id = 1;
    for (int order : c.sortOrders) {
      std::string name = "W";
      name += std::to_string(id);
      list.push_back({{"id", id}, {"name", name}, {"sort_order", order}, {"is_active", true}});
      ++id;
    }
    records("waiters") = list;
    // Without an empty cache the second case would still read the waiters of the first.
    restartWithEmptyCache();
    signIn();
    (void)runTask(container().future(posWaitersProvider));
    backend().clearRequests();
    // The name is sent with spaces around it and listed as "Zaid"; the blank last argument must
    // not become a code in the request.
    const PosWaiter created =
        runTask(waiters().createWaiter(QStringLiteral(" Zaid "), QStringLiteral("زيد"), QStringLiteral("  ")));
    const auto posts = requestsTo(branchPath("waiters"));
    // Exactly one request also shows that creating does not fetch the list again; the new waiter
    // is added to the list already held.
    ASSERT_EQ(posts.size(), 1u) << c.name;
    // The fallback 0 matches no case, so a missing sort_order fails here.
    EXPECT_EQ(posts[0].json->value("sort_order", 0), c.sent) << c.name;
    EXPECT_FALSE(posts[0].json->contains("code")) << c.name;
    EXPECT_EQ(created.sortOrder, c.sent) << c.name;
    EXPECT_EQ(shown(), c.listed) << c.name;
  }
}

TEST_F(WaitersTest, WithoutABranchNothingIsCreatedOrListed) {
  runTask(container().notifier(authProvider).logout());
  backend().clearRequests();
  EXPECT_TRUE(runTask(container().future(posWaitersProvider)).isEmpty());
  EXPECT_TRUE(shown().isEmpty());
  try {
    runTask(waiters().createWaiter(QStringLiteral("Zaid"), QString(), QString()));
    // Reached only if createWaiter returns normally.
    ADD_FAILURE() << "created without a branch";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Company and branch must be selected."));
  }
  // The refusal comes before anything is sent.
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(WaitersTest, AnotherBranchClearsTheChosenWaiterAndListsItsOwn) {
  records("waiters", "21", "22") = backend::Json::array({{{"id", 7}, {"name", "Hana"}, {"sort_order", 1}, {"is_active", true}}});
  runTask(container().notifier(authProvider).logout());
  signIn(kOwnerEmail, kOwnerPassword);
  TenantNotifier& tenant = container().notifier(tenantProvider);
  const auto pick = [&](const char* companyId, const char* branchId) {
    TenantState state = runTask(container().future(tenantProvider));
    for (const Company& company : state.companies) {
      if (company.id != QLatin1String(companyId)) continue;
      // The branches are known only after this load, so they are read from the provider again and
      // not from the earlier state.
      runTask(tenant.loadBranchesForCompany(company));
      for (const Branch& branch : container().read(tenantProvider).value().branches) {
        if (branch.id == QLatin1String(branchId)) runTask(tenant.confirmSelection(company, branch));
      }
    }
  };
  pick("21", "21");
  EXPECT_TRUE(runTask(container().future(posWaitersProvider)).isEmpty());
  // Set directly, since this branch lists no waiters; the test only needs some choice to be
  // cleared.
  container().notifier(selectedPosWaiterProvider).setState(PosWaiter{.id = QStringLiteral("3"), .name = QStringLiteral("Sami")});

  pick("21", "22");
  // Checked before the new branch's waiters are awaited: the switch itself clears the choice.
  EXPECT_EQ(container().read(selectedPosWaiterProvider), std::nullopt);
  EXPECT_EQ(namesOf(runTask(container().future(posWaitersProvider))), QStringList{"Hana"});
}

}  // namespace
}  // namespace orvo::test
