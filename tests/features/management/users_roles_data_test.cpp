// The users-and-roles data of the back office against the local back end.
#include <gtest/gtest.h>

#include "core/models/api_exception.h"
#include "core/providers/global_providers.h"
#include "features/management/providers/mgmt_users_roles_provider.h"
#include "platform/async/spawn.h"
#include "section_page_fixture.h"
#include "support/qcoro_test.h"
#include "support/selling_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// The {c} and {b} placeholders leave company and branch open, so an answer scripted with failNext
// or delayNext is matched by resource rather than by one branch. Request counts use the concrete
// path from branchPath instead.
const QString kUsersPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/users");
const QString kRolesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/roles");
const QString kPermissionsPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/permissions");

// Drives the two list providers through a real container: users() and roles() wait for a
// provider's value, the notifiers carry refreshes and writes, and container().read looks at the
// current state without waiting. Tests load a list first when they need a known state to compare
// with, because a scripted answer would otherwise be spent on that first load.
class UsersRolesDataTest : public SellingFixture {
protected:
  // The owner at Harbor Market, whose role opens everything.
  void signInAtHarbor() { signInAt(container(), kOwnerEmail, kOwnerPassword, "21", "21"); }

  QList<BranchUser> users() { return runTask(container().future(mgmtBranchUsersProvider)); }
  QList<BranchRole> roles() { return runTask(container().future(mgmtBranchRolesProvider)); }
  MgmtBranchUsersNotifier& usersNotifier() { return container().notifier(mgmtBranchUsersProvider); }
  MgmtBranchRolesNotifier& rolesNotifier() { return container().notifier(mgmtBranchRolesProvider); }
  // Matches method and the full Harbor path exactly, over everything logged so far. The result is
  // therefore cumulative: the first load counts too, and a test that wants only later requests
  // must compare with an earlier count.
  std::size_t requestCount(const QByteArray& method, const char* resource) {
    std::size_t n = 0;
    for (const backend::HttpRequest& r : backend().requests()) {
      if (r.method == method && r.path == branchPath(resource, "21", "21")) ++n;
    }
    return n;
  }
};

TEST_F(UsersRolesDataTest, WithoutABranchTheListsAreEmptyAndARefreshSaysWhy) {
  EXPECT_TRUE(users().isEmpty());
  EXPECT_TRUE(roles().isEmpty());
  for (bool usersList : {true, false}) {
    try {
      if (usersList) {
        runTask(usersNotifier().refresh());
      } else {
        runTask(rolesNotifier().refresh());
      }
      ADD_FAILURE() << "the refresh went through";
    } catch (const ApiException& e) {
      EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Company and branch must be selected."));
    }
  }
  // The failed refresh must not leave the provider loading; it settles on the same empty list as
  // before.
  EXPECT_FALSE(container().read(mgmtBranchUsersProvider).isLoading());
  EXPECT_TRUE(container().read(mgmtBranchUsersProvider).value().isEmpty());
}

TEST_F(UsersRolesDataTest, ListsTheBranchUsersAndRoles) {
  signInAtHarbor();
  QStringList emails;
  for (const BranchUser& user : users()) emails << user.email;
  EXPECT_EQ(emails, (QStringList{"owner@orvo.test", "clerk@orvo.test"}));
  QStringList names;
  for (const BranchRole& role : roles()) names << role.name;
  EXPECT_EQ(names, (QStringList{"Owner", "Clerk"}));
}

// A refresh that fails leaves the last list on show (not a list stuck loading, not an empty one).
TEST_F(UsersRolesDataTest, AFailedRefreshKeepsTheLastList) {
  signInAtHarbor();
  ASSERT_EQ(users().size(), 2);
  // Set only after the first load, so the 500 meets the refresh and there is a list of two to
  // keep.
  backend().failNext("GET", kUsersPattern, 500, Json{{"message", "Database down"}});
  EXPECT_THROW(runTask(usersNotifier().refresh()), ApiException);
  const AsyncValue<QList<BranchUser>> state = container().read(mgmtBranchUsersProvider);
  EXPECT_FALSE(state.isLoading());
  // The failure reaches the caller as an exception only; the provider's state carries no error.
  EXPECT_FALSE(state.hasError());
  EXPECT_EQ(state.value().size(), 2);
}

// Of two overlapping refreshes the one started last decides the list, even when the first answers later.
TEST_F(UsersRolesDataTest, TheLatestStartedRefreshWins) {
  signInAtHarbor();
  ASSERT_EQ(roles().size(), 2);
  backend().delayNext("GET", kRolesPattern, 500);
  // Stays empty until the slow refresh has finished. Shared ownership keeps the flag alive for the
  // coroutine even if a failed assertion ends the test early.
  auto slow = std::make_shared<std::optional<bool>>();
  // The notifier and the flag go in as parameters because a coroutine's frame keeps its own copies
  // of them. Captures would live in the temporary lambda, which is gone by the time the suspended
  // coroutine resumes.
  spawn(Lifetime::unowned(), [&] { return [](MgmtBranchRolesNotifier* n, std::shared_ptr<std::optional<bool>> done) -> QCoro::Task<> {
    co_await n->refresh();
    *done = true;
  }(&rolesNotifier(), slow); }, "slow refresh");
  // One GET from the first load plus the slow refresh makes two. Waiting for it ensures the slow
  // request has arrived before the stored roles change; otherwise it could read the shortened list
  // and the test would prove nothing.
  ORVO_WAIT_EQ(requestCount("GET", "roles"), std::size_t{2});
  // The slow answer still lists both roles; the back end now holds one.
  auto& stored = records("roles", "21", "21");
  stored.erase(stored.begin() + 1);
  runTask(rolesNotifier().refresh());
  EXPECT_EQ(container().read(mgmtBranchRolesProvider).value().size(), 1);
  ORVO_WAIT_TRUE(slow->has_value());
  // Checked again once the slow refresh is done: its late answer of two roles must not replace the
  // list of one.
  EXPECT_EQ(container().read(mgmtBranchRolesProvider).value().size(), 1);
}

// A write the back end accepted is done, even when only the reload after it fails.
TEST_F(UsersRolesDataTest, AnAcceptedWriteIsDoneWhenOnlyTheReloadFails) {
  signInAtHarbor();
  ASSERT_EQ(roles().size(), 2);
  // Only the next GET is affected, so the POST inside create succeeds and the reload that follows
  // it gets the 503.
  backend().failNext("GET", kRolesPattern, 503, Json{{"message", "Try later"}});
  const BranchRole created = runTask(rolesNotifier().create({QStringLiteral("Runner"), {QStringLiteral("view.invoice")}}));
  EXPECT_EQ(created.name, QStringLiteral("Runner"));
  EXPECT_FALSE(created.id.isEmpty());
  EXPECT_EQ(records("roles", "21", "21").size(), 3u);
  EXPECT_EQ(container().read(mgmtBranchRolesProvider).value().size(), 2);  // the last list stays
  // The scripted failure is used up, so this refresh brings in the third role.
  runTask(rolesNotifier().refresh());
  EXPECT_EQ(container().read(mgmtBranchRolesProvider).value().size(), 3);

  BranchUserCreatePayload payload;
  payload.email = QStringLiteral("new.hand@orvo.test");
  payload.name = QStringLiteral("New Hand");
  payload.password = QStringLiteral("secret123");
  payload.authorization.mode = BranchUserAuthMode::role;
  payload.authorization.roleId = created.id;
  const BranchUser user = runTask(usersNotifier().create(payload));
  EXPECT_EQ(user.email, QStringLiteral("new.hand@orvo.test"));
  // No refresh is called here: create and revoke themselves bring the list from 2 to 3 and back to
  // 2.
  EXPECT_EQ(container().read(mgmtBranchUsersProvider).value().size(), 3);
  runTask(usersNotifier().revoke(user.id));
  EXPECT_EQ(container().read(mgmtBranchUsersProvider).value().size(), 2);
}

// A create whose answer carries no id fails with the client's text and reloads nothing; a refused write
// passes the back end's failure on.
TEST_F(UsersRolesDataTest, ACreateAnsweredWithoutAnIdFailsAndReloadsNothing) {
  signInAtHarbor();
  ASSERT_EQ(roles().size(), 2);
  ASSERT_EQ(users().size(), 2);
  // Counted after both lists are loaded, so any later rise would come from a reload.
  const std::size_t roleReads = requestCount("GET", "roles");
  const std::size_t userReads = requestCount("GET", "users");
  // Despite its name, failNext can script a success status: this 201 has attributes but no id,
  // which is what create must reject.
  backend().failNext("POST", kRolesPattern, 201, Json{{"data", {{"type", "roles"}, {"attributes", {{"name", "X"}}}}}});
  try {
    runTask(rolesNotifier().create({QStringLiteral("X"), {}}));
    ADD_FAILURE() << "created";
  } catch (const ApiException& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Server did not return the new role id."));
  }
  backend().failNext("POST", kUsersPattern, 201, Json{{"data", {{"type", "branch_users"}, {"attributes", {{"active", true}}}}}});
  BranchUserCreatePayload payload;
  payload.email = QStringLiteral("x@orvo.test");
  try {
    runTask(usersNotifier().create(payload));
    ADD_FAILURE() << "created";
  } catch (const ApiException& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Server did not return the new user id."));
  }
  EXPECT_EQ(requestCount("GET", "roles"), roleReads);
  EXPECT_EQ(requestCount("GET", "users"), userReads);
  // The owner role is a system role: the back end refuses to change it.
  const BranchRole owner = roles().first();
  EXPECT_THROW(runTask(rolesNotifier().updateRole(owner.id, {QStringLiteral("Boss"), {}})), ApiException);
  // Still the old count, so neither the refused update nor the roles() call before it sent a GET;
  // the latter was served from the kept list.
  EXPECT_EQ(requestCount("GET", "roles"), roleReads);
}

TEST_F(UsersRolesDataTest, AnotherBranchIsAskedForAfresh) {
  signInAtHarbor();
  ASSERT_EQ(users().size(), 2);
  // A fatal assertion inside a helper only leaves the helper, so this wrapper is needed to stop
  // the test if the branch was not chosen.
  ASSERT_NO_FATAL_FAILURE(chooseBranch(container(), "21", "22"));
  // At Hilltop the clerk holds keys of his own rather than a role.
  const QList<BranchUser> hilltopUsers = users();
  ASSERT_EQ(hilltopUsers.size(), 2);
  EXPECT_EQ(hilltopUsers[1].authorization.mode, BranchUserAuthMode::direct);
  // Both branches have two users, so the size alone could not tell a fresh list from the old one.
  EXPECT_FALSE(requestsTo(branchPath("users", "21", "22")).empty());
}

TEST_F(UsersRolesDataTest, ThePermissionCatalogueFallsBackToTheBuiltInTen) {
  signInAtHarbor();
  EXPECT_FALSE(runTask(container().future(branchPermissionsCatalogProvider)).isEmpty());
  const QStringList builtIn{"create.pos.invoice", "view.products", "view.categories", "view.customers",
                            "create.customers",   "view.invoice",  "share.invoice",   "create.credit-note",
                            "manage.users",       "manage.roles"};
  // Two ways to have no catalogue: a 200 with an empty list and a 500. Unlike the users' refresh,
  // this one must not throw on the 500, since nothing here catches it.
  for (const Json& answer : {Json{{"data", Json::array()}}, Json{{"message", "down"}}}) {
    backend().failNext("GET", kPermissionsPattern, answer.contains("data") ? 200 : 500, answer);
    runTask(container().notifier(branchPermissionsCatalogProvider).refresh());
    QStringList keys;
    for (const BranchPermission& p : container().read(branchPermissionsCatalogProvider).value()) keys << p.key;
    // Compares order as well as content.
    EXPECT_EQ(keys, builtIn);
  }
}

TEST_F(UsersRolesDataTest, SecurityLevelsStartAtZeroForEveryKnownKey) {
  const SecurityPermissions levels = runTask(container().future(securityPermissionsProvider));
  // Fatal because first() on an empty list is invalid. No sign-in comes before this, so the levels
  // are available without a branch.
  ASSERT_EQ(levels.levels.size(), 36);
  EXPECT_EQ(levels.levels.first().first, QStringLiteral("general.management"));
  for (const auto& [key, level] : levels.levels) EXPECT_EQ(level, 0) << key.toStdString();
}

}  // namespace
}  // namespace orvo::test
