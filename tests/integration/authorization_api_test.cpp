// The branch's access, roles, users and permission catalogue against the local back end.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "api_fixture.h"
#include "core/services/authorization_api.h"
#include "shell_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::HttpResponse;
using backend::Json;

class AuthorizationApiTest : public ApiFixture {
protected:
  void SetUp() override {
    ApiFixture::SetUp();
    // Shares session_ with the fixture, so saving another branch id there redirects later calls
    // without building a new api_.
    api_ = std::make_unique<AuthorizationApi>(client_->http(), session_);
  }

  // Signs in and works at the market group's first branch.
  void signInAtHarborMarket(const QString& email, const QString& password) {
    // The login comes first because it can store a tenant of its own, which the two ids below then
    // replace. Clearing the requests last leaves only the test's own calls in the log.
    runTask(auth_->login(email, password));
    session_->saveCompanyId(QStringLiteral("21"));
    session_->saveBranchId(QStringLiteral("21"));
    backend().clearRequests();
  }

  // Fixed to company 21 and branch 21; a test that moves the session to another branch can't use
  // it for its canned answers or request checks.
  static QString path(const char* resource) { return branchPath("21", "21", resource); }

  // The status of the last answer the back end gave.
  int lastStatus() const { return lastStatus_; }
  // Until this is called lastStatus_ stays 0, so a test that checks the status from refusal() has
  // to call it first. The lambda writes to the fixture, and the connection uses the back end as
  // its context object.
  void watchStatuses() {
    QObject::connect(&backend(), &backend::LocalBackend::requestHandled, &backend(),
                     [this](const QString&, const QString&, int status) { lastStatus_ = status; });
  }

  // The refusal's message and status; fails the test when the call went through.
  template <typename Call>
  std::pair<QString, int> refusal(Call call) {
    // Only ApiException counts as a refusal; another exception type escapes and fails the test. A
    // call that goes through records a failure and yields an empty message with status 0, so a
    // loop over several calls can carry on to the next one.
    try {
      call();
      ADD_FAILURE() << "no failure";
    } catch (const ApiException& e) {
      return {e.message(), lastStatus_};
    }
    return {};
  }

  static BranchUserCreatePayload newUser(const char* email, BranchUserAuthorization authorization) {
    BranchUserCreatePayload payload;
    payload.email = QString::fromLatin1(email);
    payload.password = QStringLiteral("secret1234");
    payload.authorization = std::move(authorization);
    return payload;
  }
  static BranchUserAuthorization direct(QStringList keys) {
    BranchUserAuthorization a;
    a.mode = BranchUserAuthMode::direct;
    a.permissionKeys = std::move(keys);
    return a;
  }
  static BranchUserAuthorization byRole(const char* roleId) {
    BranchUserAuthorization a;
    a.mode = BranchUserAuthMode::role;
    a.roleId = QString::fromLatin1(roleId);
    return a;
  }

  std::unique_ptr<AuthorizationApi> api_;
  // 0 is no HTTP status, so it stands for "no answer seen yet".
  int lastStatus_ = 0;

};

TEST_F(AuthorizationApiTest, WithoutATenantNothingIsSent) {
  // Unlike the demo cashier's login, this one must leave no company and branch selected. The test
  // depends on that, as it neither sets nor clears them.
  runTask(auth_->login(kOwnerEmail, kOwnerPassword));
  backend().clearRequests();
  try {
    runTask(api_->fetchAccess());
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Company and branch must be selected."));
  }
  EXPECT_THROW(runTask(api_->listRoles()), ApiException);
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(AuthorizationApiTest, AccessOfTheSignedInUser) {
  signInAtHarborMarket(kClerkEmail, kClerkPassword);
  const UserAccess clerk = runTask(api_->fetchAccess());
  EXPECT_TRUE(clerk.loaded);
  // List equality is ordered, so the keys have to arrive in exactly this sequence.
  EXPECT_EQ(clerk.permissionKeys, (QStringList{"create.pos.invoice", "view.products"}));
  EXPECT_EQ(clerk.roleId, QStringLiteral("2"));
  EXPECT_EQ(clerk.roleName, QStringLiteral("Clerk"));
  EXPECT_FALSE(clerk.allowAll);

  // The clerk may not manage roles; the back end says so.
  try {
    runTask(api_->listRoles());
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }

  // Replaces the answer to the next matching request only. The body is an empty object, so the
  // client has to supply the non-empty message checked below from something other than the body.
  backend().failNext("GET", path("access"), 500, Json::object());
  try {
    runTask(api_->fetchAccess());
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }
}

TEST_F(AuthorizationApiTest, ARoleListedWithoutKeysIsCompletedFromItsDetail) {
  signInAtHarborMarket(kOwnerEmail, kOwnerPassword);
  // The list leaves the keys of role 2 out; its detail has them.
  backend().failNext("GET", path("roles"),
                     HttpResponse::json(200, Json::parse(R"({"data": [
                        {"id": 1, "type": "roles", "attributes": {"name": "Owner", "permission_keys": ["view.invoice"]}},
                        {"type": "roles", "attributes": {"name": "No id"}},
                        {"id": 2, "type": "roles", "attributes": {"name": "Clerk"}}]})")));
  // Three entries go in and two come out: the one without an id is dropped. Owner already has a
  // key and needs no further call, while Clerk has none, so role 2 is read again on its own.
  QList<BranchRole> roles = runTask(api_->listRoles());
  ASSERT_EQ(roles.size(), 2);
  EXPECT_EQ(roles[0].name, QStringLiteral("Owner"));
  EXPECT_EQ(roles[1].permissionKeys, (QStringList{"create.pos.invoice", "view.products"}));
  // The exact list of paths also shows that the detail of role 1 was not requested.
  EXPECT_EQ(pathsOf(backend()), (QStringList{path("roles"), path("roles/2")}));

  // A detail that fails leaves the role as listed.
  backend().clearRequests();
  backend().failNext("GET", path("roles"),
                     HttpResponse::json(200, Json::parse(R"({"data": [{"id": 2, "attributes": {"name": "Clerk"}}]})")));
  // The detail call fails, yet the listing as a whole must not: role 2 stays in the result with no
  // keys.
  backend().failNext("GET", path("roles/2"), 404);
  roles = runTask(api_->listRoles());
  ASSERT_EQ(roles.size(), 1);
  EXPECT_TRUE(roles[0].permissionKeys.isEmpty());

  backend().failNext("GET", path("roles"), HttpResponse::json(200, Json::parse(R"({"data": []})")));
  // The canned empty list is queued before this line, so clearing the log must not clear queued
  // answers; otherwise the branch's real roles would come back. With no roles listed, the single
  // request is the list itself.
  backend().clearRequests();
  EXPECT_TRUE(runTask(api_->listRoles()).isEmpty());
  EXPECT_EQ(backend().requests().size(), 1u);
}

TEST_F(AuthorizationApiTest, RolesAreCreatedChangedAndDeleted) {
  signInAtHarborMarket(kOwnerEmail, kOwnerPassword);
  // The surrounding spaces must be gone from the name that comes back.
  const BranchRole created = runTask(api_->createRole({QStringLiteral(" Waiter "), {"view.products"}}));
  EXPECT_FALSE(created.id.isEmpty());
  EXPECT_EQ(created.name, QStringLiteral("Waiter"));

  // The new keys replace the old ones: view.products was granted at creation and is absent
  // afterwards.
  const BranchRole changed = runTask(api_->updateRole(created.id, {QStringLiteral("Waiter"), {"view.invoice"}}));
  EXPECT_EQ(changed.permissionKeys, QStringList{QStringLiteral("view.invoice")});
  // Compares whole roles, so the update's answer and a fresh read have to agree in every compared
  // field.
  EXPECT_EQ(runTask(api_->getRole(created.id)), changed);

  runTask(api_->deleteRole(created.id));
  EXPECT_THROW(runTask(api_->getRole(created.id)), ApiException);

  // A 201 alone doesn't count as success. Without an id the caller could neither update nor delete
  // the role, so the client reports a failure instead of returning it.
  backend().failNext("POST", path("roles"), HttpResponse::json(201, Json::parse(R"({"data": {"attributes": {"name": "X"}}})")));
  try {
    runTask(api_->createRole({QStringLiteral("X"), {}}));
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Server did not return the new role id."));
  }
}

TEST_F(AuthorizationApiTest, BranchUsersComeWithTheirPersonAndAuthorization) {
  signInAtHarborMarket(kOwnerEmail, kOwnerPassword);
  const QList<BranchUser> users = runTask(api_->listUsers());
  // Stops the test before the index on the next line could run past an empty list.
  ASSERT_EQ(requestsTo(backend(), path("users")).size(), 1u);
  EXPECT_EQ(requestsTo(backend(), path("users"))[0].rawQuery, QByteArray("per_page=100"));
  ASSERT_EQ(users.size(), 2);
  EXPECT_EQ(users[1].name, QStringLiteral("Omar Clerk"));
  EXPECT_EQ(users[1].email, kClerkEmail);
  EXPECT_EQ(users[1].authorization.mode, BranchUserAuthMode::role);
  EXPECT_EQ(users[1].authorization.roleName, QStringLiteral("Clerk"));

  // The authorization's mode is left at its default, and the created user must still come back
  // with the key given here.
  BranchUserCreatePayload payload;
  payload.email = QStringLiteral("new.cashier@orvo.test");
  payload.name = QStringLiteral("New Cashier");
  payload.password = QStringLiteral("cashier1234");
  payload.authorization.permissionKeys = {QStringLiteral("create.pos.invoice")};
  const BranchUser created = runTask(api_->createUser(payload));
  EXPECT_FALSE(created.id.isEmpty());
  EXPECT_EQ(created.name, QStringLiteral("New Cashier"));
  EXPECT_EQ(created.authorization.permissionKeys, QStringList{QStringLiteral("create.pos.invoice")});

  BranchUserUpdatePayload update;
  update.authorization.mode = BranchUserAuthMode::role;
  // Only the role's id is sent; the name "Clerk" checked below has to come from the answer.
  update.authorization.roleId = QStringLiteral("2");
  const BranchUser updated = runTask(api_->updateUser(created.id, update));
  EXPECT_EQ(updated.authorization.roleName, QStringLiteral("Clerk"));
  EXPECT_EQ(runTask(api_->getUser(created.id)).email, QStringLiteral("new.cashier@orvo.test"));

  runTask(api_->revokeUser(created.id));
  // Two users at the start, one created and one revoked, leaves two.
  EXPECT_EQ(runTask(api_->listUsers()).size(), 2);
}

TEST_F(AuthorizationApiTest, TheCatalogueOfGrantablePermissions) {
  // The clerk holds neither managing key and still reads the catalogue, whereas the users and
  // roles routes refuse him.
  signInAtHarborMarket(kClerkEmail, kClerkPassword);
  const QList<BranchPermission> catalog = runTask(api_->listAvailablePermissions());
  ASSERT_EQ(catalog.size(), 10);
  EXPECT_EQ(catalog.first().key, QStringLiteral("create.credit-note"));
  EXPECT_EQ(catalog.first().group, QStringLiteral("Sales"));
}

TEST_F(AuthorizationApiTest, WithoutEitherManagingKeyEveryUsersAndRolesRouteIsRefused) {
  signInAtHarborMarket(kClerkEmail, kClerkPassword);
  watchStatuses();
  // The calls run only in the loop below, all in the same session. Since each is refused, none
  // changes what the next one finds. A new route that needs a managing key belongs in this table.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"list roles", [&] { runTask(api_->listRoles()); }},
      {"get role", [&] { runTask(api_->getRole(QStringLiteral("1"))); }},
      {"create role", [&] { runTask(api_->createRole({QStringLiteral("X"), {"view.products"}})); }},
      {"update role", [&] { runTask(api_->updateRole(QStringLiteral("2"), {QStringLiteral("X"), {}})); }},
      {"delete role", [&] { runTask(api_->deleteRole(QStringLiteral("2"))); }},
      {"list users", [&] { runTask(api_->listUsers()); }},
      {"get user", [&] { runTask(api_->getUser(QStringLiteral("1"))); }},
      {"create user", [&] { runTask(api_->createUser(newUser("a@orvo.test", direct({"view.products"})))); }},
      {"update user", [&] { runTask(api_->updateUser(QStringLiteral("1"), {direct({"view.products"})})); }},
      {"revoke user", [&] { runTask(api_->revokeUser(QStringLiteral("1"))); }},
  };
  for (const auto& [name, call] : calls) {
    // Without the reset, a call that never reached the back end would pass on the 403 of the call
    // before it.
    lastStatus_ = 0;
    EXPECT_EQ(refusal(call).second, 403) << name;
  }
}

TEST_F(AuthorizationApiTest, AUserManagerPicksRolesButGrantsOnlyWhatSheHolds) {
  // At Hilltop Market the owner holds the Supervisor role: view.invoice, create.pos.invoice, manage.users.
  signInAtHarborMarket(kOwnerEmail, kOwnerPassword);
  // Same token, other branch: access belongs to a person at a branch, so the owner of branch 21
  // has narrower rights here.
  session_->saveBranchId(QStringLiteral("22"));
  watchStatuses();
  const QList<BranchRole> roles = runTask(api_->listRoles());
  // Reading roles works with manage.users alone, because she needs them to choose from; writing
  // them is refused in the last case below.
  ASSERT_EQ(roles.size(), 2);
  EXPECT_EQ(runTask(api_->getRole(QStringLiteral("2"))).name, QStringLiteral("Supervisor"));

  const QString cannotGrant = QStringLiteral("You cannot grant permissions you do not hold.");
  struct Case {
    const char* name;
    std::function<void()> call;
    QString message;
  };
  // Each case leaves one reason to refuse. The updates of users 2 and 1 and the new role all use
  // view.invoice, which she holds, so the key can't be the cause: it is the target's wider access,
  // the target being herself, and the missing manage.roles. The manage.roles case instead hands
  // out a key she lacks. Changing a key here can shift the refusal to another rule and so to
  // another message.
  const std::vector<Case> refused = {
      {"the allow-all role", [&] { runTask(api_->createUser(newUser("b@orvo.test", byRole("1")))); },
       QStringLiteral("Only a user with full access can assign the role \"Owner\".")},
      {"a key she lacks", [&] { runTask(api_->createUser(newUser("b@orvo.test", direct({"manage.roles"})))); },
       cannotGrant},
      {"changing a user who holds a key she lacks",
       [&] { runTask(api_->updateUser(QStringLiteral("2"), {direct({"view.invoice"})})); },
       QStringLiteral("You cannot change a user whose access is wider than yours.")},
      {"her own access", [&] { runTask(api_->updateUser(QStringLiteral("1"), {direct({"view.invoice"})})); },
       QStringLiteral("You cannot change your own access.")},
      {"a role write", [&] { runTask(api_->createRole({QStringLiteral("X"), {"view.invoice"}})); },
       QStringLiteral("You do not have the \"manage.roles\" permission needed for this action.")},
  };
  for (const Case& c : refused) {
    lastStatus_ = 0;
    const auto [message, status] = refusal(c.call);
    EXPECT_EQ(status, 403) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
  }
  // Still two, so the refused creations stored no user.
  EXPECT_EQ(runTask(api_->listUsers()).size(), 2);

  // What she holds she may hand out, by keys or by her own role.
  const BranchUser added = runTask(api_->createUser(newUser("b@orvo.test", direct({"view.invoice"}))));
  EXPECT_EQ(added.authorization.permissionKeys, QStringList{QStringLiteral("view.invoice")});
  // Role 2 carries only keys she holds, so assigning it grants nothing new, unlike role 1 with its
  // full access.
  EXPECT_EQ(runTask(api_->updateUser(added.id, {byRole("2")})).authorization.roleName, QStringLiteral("Supervisor"));
}

TEST_F(AuthorizationApiTest, NobodyChangesTheRoleHeHolds) {
  signInAtHarborMarket(kOwnerEmail, kOwnerPassword);
  const BranchRole leads =
      runTask(api_->createRole({QStringLiteral("Leads"), {"manage.roles", "manage.users", "view.products"}}));
  // User 2 is the clerk, who now holds manage.roles, manage.users and view.products in place of
  // his former role. The temporary byte array lives until the end of the full expression, and
  // byRole copies the text into a QString before that.
  runTask(api_->updateUser(QStringLiteral("2"), {byRole(leads.id.toLatin1().constData())}));
  // The owner (allow-all) may not change her own access either.
  EXPECT_EQ(refusal([&] { runTask(api_->updateUser(QStringLiteral("1"), {direct({"view.products"})})); }).first,
            QStringLiteral("You cannot change your own access."));

  runTask(auth_->login(kClerkEmail, kClerkPassword));
  // Saved again because the login in between may have changed the selected tenant.
  session_->saveCompanyId(QStringLiteral("21"));
  session_->saveBranchId(QStringLiteral("21"));
  watchStatuses();
  const QString holdsIt = QStringLiteral("You cannot change the role you hold.");
  // He holds manage.roles, and view.products is among his keys, so holding the role is the only
  // thing left to refuse the change.
  EXPECT_EQ(refusal([&] { runTask(api_->updateRole(leads.id, {QStringLiteral("Leads"), {"view.products"}})); }),
            std::make_pair(holdsIt, 403));
  EXPECT_EQ(refusal([&] { runTask(api_->deleteRole(leads.id)); }), std::make_pair(holdsIt, 403));
  // manage.roles lets him write roles, but view.invoice is not among his three keys, so he can't
  // put it into one.
  EXPECT_EQ(refusal([&] { runTask(api_->createRole({QStringLiteral("More"), {"view.invoice"}})); }),
            std::make_pair(QStringLiteral("You cannot grant permissions you do not hold."), 403));
  // The counterpart of the refusal above: a role made only of keys he holds is accepted.
  EXPECT_EQ(runTask(api_->createRole({QStringLiteral("Fewer"), {"view.products"}})).name, QStringLiteral("Fewer"));
}

}  // namespace
}  // namespace orvo::test
