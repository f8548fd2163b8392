// Company and branch resolution after sign-in, a switch of workspace and the reset of tenant data.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

#include "core/providers/catalogue_api_providers.h"
#include "core/providers/tenant_scope.h"
#include "core/services/products_api.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/tenant_scope_invalidation.h"
#include "features/auth/providers/user_access_provider.h"
#include "platform/reactive/provider.h"
#include "shell_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Stand-ins for the tenant data other parts of the program keep: each counts its builds.
int gCartBuilds = 0;
int gDeviceBuilds = 0;
int gPromotionsBuilds = 0;
// Lets a test make the promotions provider throw while it is being built. It throws before
// counting, so a failed build does not change `gPromotionsBuilds`.
bool gPromotionsFail = false;

// The value is the number of the build, so a read shows how often the provider was built. The tag
// is what makes a tenant reset find it.
inline const Provider<int> testCartProvider{[](Ref&) { return ++gCartBuilds; },
                                            {.name = QStringLiteral("testCart"), .tag = tenantScope(TenantScoped::cart)}};
inline const Provider<int> testPromotionsProvider{
    [](Ref&) {
      if (gPromotionsFail) throw std::runtime_error("promotions unavailable");
      return ++gPromotionsBuilds;
    },
    {.name = QStringLiteral("testPromotions"), .tag = tenantScope(TenantScoped::mgmtPromotions)}};
int gOrderTypesBuilds = 0;
inline const Provider<int> testOrderTypesProvider{
    [](Ref&) { return ++gOrderTypesBuilds; },
    {.name = QStringLiteral("testOrderTypes"), .tag = tenantScope(TenantScoped::posOrderTypes)}};
// Not tenant data: never reset.
inline const Provider<int> testDeviceProvider{[](Ref&) { return ++gDeviceBuilds; },
                                              {.name = QStringLiteral("testDevice")}};

// Cases drive the tenant notifier through a real container and compare three things: the state it
// settles in, what the session stores, and which tagged providers were rebuilt. Builds are counted
// by the globals above, access requests by the back end's record.
class TenantResolutionTest : public ShellFixture {
protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The counters are globals and would otherwise carry the builds of one test into the next,
    // where exact numbers are expected.
    gCartBuilds = gPromotionsBuilds = gDeviceBuilds = gOrderTypesBuilds = 0;
    gPromotionsFail = false;
  }

  TenantNotifier& tenant() { return container().notifier(tenantProvider); }
  // Waits for the provider's future, so the returned state is a resolved one and not one seen
  // while loading.
  TenantState settledTenant() { return runTask(container().future(tenantProvider)); }

  // Looks a record up by id, so that no case relies on the order of the list. A missing id is
  // recorded as a failure and an empty record is returned, which lets the test run on.
  static Company company(const QList<Company>& list, const char* id) {
    for (const Company& c : list) {
      if (c.id == QLatin1String(id)) return c;
    }
    ADD_FAILURE() << "no company " << id;
    return {};
  }
  static Branch branch(const QList<Branch>& list, const char* id) {
    for (const Branch& b : list) {
      if (b.id == QLatin1String(id)) return b;
    }
    ADD_FAILURE() << "no branch " << id;
    return {};
  }
  // Counts since the last `clearRequests()`, for exactly this pair of company and branch, so
  // requests for the previous branch do not blur the result.
  int accessRequests(const char* companyId, const char* branchId) {
    return static_cast<int>(requestsTo(backend(), branchPath(companyId, branchId, "access")).size());
  }
};

// Runs through the ways to a ready workspace one after the other: right after a sign-in, from the
// stored records, from bare ids when the list fails, and by asking the back end again.
TEST_F(TenantResolutionTest, OneCompanyWithOneBranchIsReadyWithoutAPrompt) {
  signIn(kDemoEmail, kDemoPassword);
  TenantState state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::ready);
  // Both are dereferenced from here on, so the test stops if either is missing.
  ASSERT_TRUE(state.selectedCompany && state.selectedBranch);
  EXPECT_EQ(state.selectedCompany->id, QStringLiteral("1"));
  EXPECT_EQ(state.selectedBranch->id, QStringLiteral("1"));
  // The sign-in answer named only the ids: the records are stored with their names, for the side menu
  // and every later start.
  EXPECT_EQ(state.selectedCompany->name, QStringLiteral("Orvo Demo Foods"));
  EXPECT_EQ(state.selectedBranch->name, QStringLiteral("Olive Court Restaurant"));
  EXPECT_EQ(session_->companyData(), state.selectedCompany);
  EXPECT_EQ(session_->branchData(), state.selectedBranch);
  EXPECT_EQ(session_->user()->companyName, QStringLiteral("Orvo Demo Foods"));
  EXPECT_EQ(session_->user()->branchName, QStringLiteral("Olive Court Restaurant"));
  // Cleared before the restart, so that any request seen afterwards belongs to the new start.
  backend().clearRequests();
  restart();
  state = settledTenant();
  EXPECT_EQ(state.selectedBranch->name, QStringLiteral("Olive Court Restaurant"));
  EXPECT_TRUE(backend().requests().empty()) << "a later start reads the stored records without a request";

  // Without an answer the stored ids still open the workspace, under the stand-in names.
  runTask(container().notifier(authProvider).logout());
  // The company list fails while the sign-in itself succeeds: the ids are known, but not the names
  // that belong to them.
  backend().failNext("GET", QStringLiteral("/api/pos/v1/companies"), 503);
  signIn(kDemoEmail, kDemoPassword);
  state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::ready);
  EXPECT_EQ(state.selectedBranch->id, QStringLiteral("1"));
  EXPECT_EQ(state.selectedCompany->name, QStringLiteral("Company"));
  EXPECT_EQ(state.selectedBranch->name, QStringLiteral("Branch"));

  // Resolved through the back end, the single company and branch are picked and stored by themselves.
  session_->clearTenant();
  runTask(tenant().retry());
  state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::ready);
  EXPECT_EQ(state.selectedCompany->name, QStringLiteral("Orvo Demo Foods"));
  EXPECT_EQ(state.selectedBranch->name, QStringLiteral("Olive Court Restaurant"));
  EXPECT_EQ(session_->companyData(), state.selectedCompany);
  EXPECT_EQ(session_->branchId(), QStringLiteral("1"));
  EXPECT_EQ(session_->user()->branchName, QStringLiteral("Olive Court Restaurant"));
}

// The first account has two companies, so neither a company nor branches are settled. The second
// has one company with two branches: the company is picked by itself and only the branch is left
// to ask for.
TEST_F(TenantResolutionTest, AChoiceIsAskedWhenThereIsMoreThanOne) {
  signIn(kOwnerEmail, kOwnerPassword);
  TenantState state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::needsSelection);
  EXPECT_EQ(state.companies.size(), 2);
  EXPECT_FALSE(state.selectedCompany);
  EXPECT_TRUE(state.branches.isEmpty());
  EXPECT_FALSE(state.switchingWorkspace);

  // Ends the first account's session, so that the second result is resolved from its own sign-in.
  runTask(container().notifier(authProvider).logout());
  signIn(kClerkEmail, kClerkPassword);
  state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::needsSelection);
  ASSERT_TRUE(state.selectedCompany);
  EXPECT_EQ(state.selectedCompany->id, QStringLiteral("21"));
  EXPECT_EQ(state.branches.size(), 2);
  EXPECT_FALSE(state.selectedBranch);
}

// Confirms branch 21, fills providers and caches for it, switches to branch 22 and then checks
// what was thrown away, what was kept and what was fetched again.
TEST_F(TenantResolutionTest, ConfirmingAnotherBranchResetsEveryTenantProviderAndRefetchesAccess) {
  signIn(kOwnerEmail, kOwnerPassword);
  const TenantState choice = settledTenant();
  runTask(tenant().loadBranchesForCompany(company(choice.companies, "21")));
  TenantState state = settledTenant();
  ASSERT_EQ(state.phase, TenantPhase::needsSelection);
  ASSERT_EQ(state.branches.size(), 2);
  // The first confirmation comes before any test provider is built, so it does not add to the
  // counts below.
  runTask(tenant().confirmSelection(company(choice.companies, "21"), branch(state.branches, "21")));

  // Screens watch the access and hold tenant data.
  auto accessWatch = container().listen(effectiveUserAccessProvider, [](auto, auto) {});
  auto cartWatch = container().listen(testCartProvider, [](auto, auto) {});
  container().read(testPromotionsProvider);  // built, nobody watching
  container().read(testDeviceProvider);
  runTask(container().future(userAccessProvider));
  EXPECT_TRUE(container().read(effectiveUserAccessProvider).allowAll);  // the owner role of the first branch
  backend().failNext("GET", branchPath("21", "21", "categories"),
                     backend::HttpResponse::json(200, backend::Json::parse(R"({"data": [{"id": 5, "name": "Drinks"}]})")));
  // Fills the category cache for branch 21; the assertion after it makes the later check for an
  // empty cache meaningful.
  runTask(container().read(productsApiProvider)->fetchCategories());
  ASSERT_EQ(container().read(productsApiProvider)->cachedCategories().size(), 1u);
  EXPECT_EQ(accessRequests("21", "21"), 1);

  // Reopens the choice while a workspace is stored, which is what sets `switchingWorkspace`.
  runTask(tenant().requestSelection());
  state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::needsSelection);
  EXPECT_TRUE(state.switchingWorkspace);
  EXPECT_EQ(state.selectedBranch->id, QStringLiteral("21"));  // the stored branch is preselected

  runTask(tenant().confirmSelection(*state.selectedCompany, branch(state.branches, "22")));
  state = settledTenant();
  EXPECT_EQ(state.phase, TenantPhase::ready);
  EXPECT_FALSE(state.switchingWorkspace);
  EXPECT_EQ(session_->branchId(), QStringLiteral("22"));

  EXPECT_TRUE(container().read(productsApiProvider)->cachedCategories().empty());
  // One build when the watch began and one for the reset.
  EXPECT_EQ(gCartBuilds, 2);  // watched: rebuilt at once
  // Still 1: the provider has no tenant tag, so the reset passed it by.
  EXPECT_EQ(container().read(testDeviceProvider), 1);
  EXPECT_EQ(container().read(testPromotionsProvider), 2);  // rebuilt on its next read
  // Reading the other providers must not have rebuilt the cart a second time.
  EXPECT_EQ(gCartBuilds, 2);
  const UserAccess access = runTask(container().future(userAccessProvider));
  // One request for the new branch although the access is both watched and read here, and its role
  // differs from that of the first branch.
  EXPECT_EQ(accessRequests("21", "22"), 1);
  EXPECT_EQ(access.roleName, QStringLiteral("Supervisor"));
  EXPECT_EQ(container().read(effectiveUserAccessProvider), access);

  // The same company and branch again: stored again, nothing reset.
  runTask(tenant().confirmSelection(*state.selectedCompany, *state.selectedBranch));
  EXPECT_EQ(gCartBuilds, 2);
  // An unchanged selection leaves all the counts as they were, so confirming it costs neither a
  // rebuild nor an access request.
  EXPECT_EQ(accessRequests("21", "22"), 1);
}

// Shows that the reset goes through all its tagged providers and reports a failure at the end
// instead of stopping at the first one.
TEST_F(TenantResolutionTest, AProviderThatFailsToResetDoesNotStopTheOthers) {
  signIn(kOwnerEmail, kOwnerPassword);
  const TenantState choice = settledTenant();
  runTask(tenant().loadBranchesForCompany(company(choice.companies, "21")));
  runTask(tenant().confirmSelection(company(choice.companies, "21"), branch(settledTenant().branches, "21")));
  // The promotions have to be watched: an unwatched provider is rebuilt only on its next read, and
  // its exception would then not occur during the reset.
  auto promotionsWatch = container().listen(testPromotionsProvider, [](auto, auto) {});
  auto cartWatch = container().listen(testCartProvider, [](auto, auto) {});
  auto accessWatch = container().listen(userAccessProvider, [](auto, auto) {});
  runTask(container().future(userAccessProvider));

  gPromotionsFail = true;  // ordered between the cart and the access
  // Taken before the failing confirmation, to supply its arguments and to be compared with the
  // state afterwards.
  const TenantState before = settledTenant();
  EXPECT_THROW(runTask(tenant().confirmSelection(*before.selectedCompany, branch(before.branches, "22"))),
               TaggedInvalidationError);
  // The cart comes before the failing provider and was reset, from 1 build to 2.
  EXPECT_EQ(gCartBuilds, 2);
  runTask(container().future(userAccessProvider));
  EXPECT_EQ(accessRequests("21", "22"), 1);  // the access after the failing provider was reset too
  EXPECT_EQ(settledTenant(), before);      // the confirmation itself reports the failure
}

// The sign-in itself refreshes only the order types; the full reset is the sign-in screen's to schedule,
// so a signed-in screen that watches the access sees one request for it, not two.
TEST_F(TenantResolutionTest, ASignInRefreshesTheOrderTypesAndTheScreenResetsTheRestOnce) {
  signInAtDemoBranch();
  // The watches are set up after the restart, on a start that already has a stored workspace.
  restart();
  auto orderTypesWatch = container().listen(testOrderTypesProvider, [](auto, auto) {});
  auto cartWatch = container().listen(testCartProvider, [](auto, auto) {});
  auto accessWatch = container().listen(userAccessProvider, [](auto, auto) {});
  runTask(container().future(userAccessProvider));
  // Drops the access request made for the first watch, so that the counts below start at zero.
  backend().clearRequests();

  runTask(container().notifier(authProvider).login(kDemoEmail, kDemoPassword));
  // Only the order types have gone from 1 build to 2; the cart stays at 1 and no access request
  // was sent.
  EXPECT_EQ(gOrderTypesBuilds, 2);
  EXPECT_EQ(gCartBuilds, 1);
  EXPECT_EQ(accessRequests("1", "1"), 0);

  // Plays the part of the screen to which the scheduled reset is bound; it has to be alive when
  // the events are processed.
  QObject screen;
  scheduleTenantScopeInvalidation(container(), &screen);
  QCoreApplication::processEvents();
  runTask(container().future(userAccessProvider));
  // The full reset covers the order types again, which makes their third build, and the cart gets
  // its second.
  EXPECT_EQ(gCartBuilds, 2);
  EXPECT_EQ(gOrderTypesBuilds, 3);
  EXPECT_EQ(accessRequests("1", "1"), 1);
}

TEST_F(TenantResolutionTest, AScheduledResetRunsOnTheNextTurnOnlyWhileItsScreenExists) {
  auto cartWatch = container().listen(testCartProvider, [](auto, auto) {});
  // On the heap because it has to be destroyed between scheduling and the next turn of the event
  // loop.
  auto* gone = new QObject;
  scheduleTenantScopeInvalidation(container(), gone);
  delete gone;
  QObject shown;
  scheduleTenantScopeInvalidation(container(), &shown);
  EXPECT_EQ(gCartBuilds, 1);  // not yet: the reset waits for the next turn of the event loop

  QCoreApplication::processEvents();
  // 1 build for the watch and 1 for the living screen; had the reset of the deleted one run as
  // well, there would be 3.
  EXPECT_EQ(gCartBuilds, 2);  // once, for the screen still shown
}

// The failure has to end up inside a settled state, as a phase with a message, both during a
// switch and on a first choice.
TEST_F(TenantResolutionTest, BranchesThatCannotBeLoadedEndInTheErrorPhase) {
  signIn(kOwnerEmail, kOwnerPassword);
  const TenantState choice = settledTenant();
  runTask(tenant().loadBranchesForCompany(company(choice.companies, "21")));
  runTask(tenant().confirmSelection(company(choice.companies, "21"), branch(settledTenant().branches, "21")));
  const QString branchesOfTwo = QStringLiteral("/api/pos/v1/companies/21/branches");

  // During a switch.
  backend().failNext("GET", branchesOfTwo, 500);
  runTask(tenant().requestSelection());
  // Read directly and not through the future, so that a state stuck in loading is seen as such.
  AsyncValue<TenantState> value = container().read(tenantProvider);
  EXPECT_FALSE(value.isLoading());
  // `value()` is available because the provider itself did not fail; the error is part of the
  // tenant state, which still knows the company and that a switch was going on.
  EXPECT_EQ(value.value().phase, TenantPhase::error);
  EXPECT_TRUE(value.value().switchingWorkspace);
  EXPECT_FALSE(value.value().errorMessage.value_or(QString()).isEmpty());
  EXPECT_EQ(value.value().selectedCompany->id, QStringLiteral("21"));

  // Giving up the switch leads back to the stored workspace, so a failed load of branches does not
  // cost the user the branch in use.
  runTask(tenant().cancelSwitch());
  EXPECT_EQ(settledTenant().phase, TenantPhase::ready);
  EXPECT_EQ(settledTenant().selectedBranch->id, QStringLiteral("21"));

  // For a company picked on the choice screen.
  backend().failNext("GET", branchesOfTwo, 503);
  runTask(tenant().loadBranchesForCompany(company(choice.companies, "21")));
  value = container().read(tenantProvider);
  EXPECT_FALSE(value.isLoading());
  EXPECT_EQ(value.value().phase, TenantPhase::error);
  // The picked company stays selected, with no branches listed for it, so the state still tells
  // which company the failed load was for.
  EXPECT_EQ(value.value().selectedCompany->id, QStringLiteral("21"));
  EXPECT_TRUE(value.value().branches.isEmpty());
}

}  // namespace
}  // namespace orvo::test
