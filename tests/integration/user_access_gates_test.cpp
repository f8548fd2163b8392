// What the signed-in user may open, while the access loads, once it is loaded and when it fails.
#include <gtest/gtest.h>

#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "shell_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

struct Gates {
  bool roles, users, salesHistory, management;
  bool operator==(const Gates&) const = default;
};

// GoogleTest prints a mismatch through this operator, so a failed comparison shows the four gates
// by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Gates& g) {
  return out << "{roles " << g.roles << ", users " << g.users << ", sales history " << g.salesHistory
             << ", management " << g.management << '}';
}

constexpr Gates kAllClosed{false, false, false, false};
constexpr Gates kAllOpen{true, true, true, true};

class UserAccessGatesTest : public ShellFixture {
protected:
  Gates gates() {
    const UserAccessWidgetRef screen{container().read(effectiveUserAccessProvider)};
    return {screen.canManageRoles(), screen.canManageUsers(), screen.canViewSalesHistoryNav(),
            screen.canAccessManagementNav()};
  }

  // Signs in and works at the market group's first branch (both the owner and the clerk have access there).
  void signInAtHarborMarket(const QString& email, const QString& password) {
    signIn(email, password);
    TenantState state = runTask(container().future(tenantProvider));
    Company market;
    for (const Company& c : state.companies) {
      if (c.id == u"21") market = c;
    }
    runTask(container().notifier(tenantProvider).loadBranchesForCompany(market));
    // The state read above is a copy that only had to supply the company; the branches loaded here
    // show up once the provider is read again.
    state = runTask(container().future(tenantProvider));
    for (const Branch& b : state.branches) {
      if (b.id == u"21") runTask(container().notifier(tenantProvider).confirmSelection(market, b));
    }
    ASSERT_EQ(session_->branchId(), QStringLiteral("21"));
  }

  // Company 21 and branch 21 are the ones signInAtHarborMarket selects; a delay or failure set on
  // another path would miss the access request.
  const QString accessPath = branchPath("21", "21", "access");
};

TEST_F(UserAccessGatesTest, LoadedAccessOpensWhatItsKeysAndRoleAllow) {
  const struct {
    const char* name;
    const QString& email;
    const QString& password;
    // Empty leaves the record as sign-in made it. With "  SUPER ADMIN " the clerk's two shut gates
    // must open as well, so the spaces around the name may not spoil the match.
    std::optional<QString> roleNameOnRecord;  // the role the signed-in user record names
    Gates expected;
  } cases[] = {
      {"clerk: sales and products only", kClerkEmail, kClerkPassword, std::nullopt, {false, false, true, true}},
      {"clerk whose user record names an administrator role", kClerkEmail, kClerkPassword,
       QStringLiteral("  SUPER ADMIN "), kAllOpen},
      {"owner: allow all", kOwnerEmail, kOwnerPassword, std::nullopt, kAllOpen},
  };
  for (const auto& c : cases) {
    restart();
    signInAtHarborMarket(c.email, c.password);
    if (c.roleNameOnRecord) {
      AuthState state = *runTask(container().future(authProvider));
      state.user.roleName = c.roleNameOnRecord;
      container().notifier(authProvider).setState(AsyncValue<std::optional<AuthState>>::data(state));
    }
    // The gates stay shut until the access has loaded, so reading them earlier would fail the
    // cases that expect open ones.
    runTask(container().future(userAccessProvider));
    EXPECT_EQ(gates(), c.expected) << c.name;
    runTask(container().notifier(authProvider).logout());
  }
}

TEST_F(UserAccessGatesTest, EveryGateIsClosedWhileTheAccessLoadsAndAfterItFailed) {
  signInAtHarborMarket(kOwnerEmail, kOwnerPassword);  // an owner: every gate would open once loaded

  // Holds the answer back so that the reload started by invalidate is still pending when the gates
  // are read.
  backend().setDelay("GET", accessPath, 60000);
  container().invalidate(userAccessProvider);
  auto watch = container().listen(effectiveUserAccessProvider, [](auto, auto) {});
  ASSERT_TRUE(container().read(userAccessProvider).isLoading());
  EXPECT_EQ(gates(), kAllClosed) << "loading";

  // The held request is answered once the delay goes: it may take one of the failures.
  backend().setDelay("GET", accessPath, 0);
  backend().failNext("GET", accessPath, 500, std::nullopt, 2);
  container().invalidate(userAccessProvider);
  // A failed load still completes the future with a value, marked by loaded being false; it does
  // not throw, unlike the failed refresh at the end of this test.
  const UserAccess failed = runTask(container().future(userAccessProvider));
  EXPECT_FALSE(failed.loaded);
  EXPECT_EQ(gates(), kAllClosed) << "failed";

  // If the held request took neither queued failure, one is left over and would hit this refresh.
  backend().clearFaults();
  runTask(container().notifier(userAccessProvider).refresh());
  EXPECT_EQ(gates(), kAllOpen) << "refreshed";

  backend().failNext("GET", accessPath, 503);
  // The gates were open before this call, so a failed refresh must shut them again as well as
  // throw to its caller and end the loading state.
  EXPECT_THROW(runTask(container().notifier(userAccessProvider).refresh()), ApiException);
  EXPECT_FALSE(container().read(userAccessProvider).isLoading());
  EXPECT_EQ(gates(), kAllClosed) << "refresh failed";
}

}  // namespace
}  // namespace orvo::test
