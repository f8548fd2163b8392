/*
 * Sends the branch-scoped requests for access, roles, users and permissions and turns each JSON
 * answer into model objects. The public methods only pass copies of the two shared pointers and
 * their arguments on to free coroutines, so a request under way does not depend on the
 * AuthorizationApi object still existing. Each coroutine builds its path, awaits the shared
 * request helper, which takes the fallback text for failures, and then parses the body. Listing
 * roles is the one operation that can go on to call another of these coroutines.
 */
#include "core/services/authorization_api.h"

#include <QLoggingCategory>

#include <exception>

#include "core/auth/permission_keys_parser.h"
#include "core/auth/user_access_parser.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcAuthorization, "orvo.authorization")

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

QString rolesPath(const SessionStorage& session) { return resource::scopedPath(session, QStringLiteral("/roles")); }
QString rolePath(const SessionStorage& session, const QString& id) {
  return resource::scopedPath(session, QStringLiteral("/roles/") + resource::idSegment(id));
}
QString usersPath(const SessionStorage& session) { return resource::scopedPath(session, QStringLiteral("/users")); }
QString userPath(const SessionStorage& session, const QString& id) {
  return resource::scopedPath(session, QStringLiteral("/users/") + resource::idSegment(id));
}

// The answer's one record ("data" when it is an object, else the body) with its included records attached.
Json singleRecord(const Json& body) {
  // The index comes from the top level of the body even when the record is inside "data", because
  // "included" is looked up beside "data", not within it.
  const ApiIncludedIndex index = ApiJson::includedIndex(firstPresentValue(body, "included"));
  const Json& data = firstPresentValue(body, "data");
  // {"data":{"id":"7"}} gives the inner object, while {"id":"7"} gives the body itself. A "data"
  // that is a list or null also falls back to the whole body.
  return ApiJson::attachIncluded(data.is_object() ? data : body, index);
}

// Both parameters are taken by value so that they live in the coroutine frame across the await. A
// failed call leaves as an exception, so callers go on to parse only after a successful answer.
QCoro::Task<Json> request(QCoro::Task<net::HttpResponse> call, QString fallback) {
  const net::HttpResponse response = co_await resource::withMappedErrors(std::move(call), std::move(fallback));
  co_return resource::bodyOf(response);
}

QCoro::Task<UserAccess> fetchAccessOf(HttpPtr http, SessionPtr session) {
  // The path is built inside the coroutine, so the exception for a missing company or branch is
  // stored in the task and reaches the caller on co_await, not at the plain call. It also comes
  // before http->get, so nothing is sent.
  const QString path = resource::scopedPath(*session, QStringLiteral("/access"));
  const Json body = co_await request(http->get(path), QStringLiteral("Failed to load user access."));
  co_return UserAccessParser::parse(body);
}

QCoro::Task<BranchRole> getRoleOf(HttpPtr http, SessionPtr session, QString id) {
  const QString path = rolePath(*session, id);
  const Json body = co_await request(http->get(path), QStringLiteral("Failed to load role."));
  co_return BranchRole::fromApi(singleRecord(body));
}

QCoro::Task<QList<BranchRole>> listRolesOf(HttpPtr http, SessionPtr session) {
  const QString path = rolesPath(*session);
  const Json body = co_await request(http->get(path), QStringLiteral("Failed to load roles."));
  QList<BranchRole> roles;
  for (const Json& record : ApiJson::extractListWithIncluded(body)) {
    BranchRole role = BranchRole::fromApi(record);
    // The detail request below puts the id in its path, so a role without one has to go before
    // that loop.
    if (!role.id.isEmpty()) roles.append(std::move(role));
  }
  // A list may leave out the keys of a role: its detail answer has them.
  for (BranchRole& role : roles) {
    if (!role.permissionKeys.isEmpty()) continue;
    try {
      // Awaited one at a time: 10 listed roles of which 3 have no keys cost 1 + 3 requests. The
      // assignment happens only once the detail has arrived, and the list is not resized in this
      // loop, so the reference stays valid across the await.
      role = co_await getRoleOf(http, session, role.id);
    } catch (...) {
      // Swallowed so that one failed detail does not cost the caller the whole list. An empty
      // permissionKeys in the result can therefore mean a failed detail request as well as a role
      // without keys.
      qCInfo(lcAuthorization) << "authorization.role_detail_failed role" << role.id;
    }
  }
  co_return roles;
}

QCoro::Task<BranchRole> createRoleOf(HttpPtr http, SessionPtr session, BranchRolePayload payload) {
  const QString path = rolesPath(*session);
  const Json body = co_await request(http->post(path, net::HttpBody::json(payload.toJson())),
                                     QStringLiteral("Failed to create role."));
  BranchRole role = BranchRole::fromApi(ApiJson::unwrapRecord(body));
  // The POST has already succeeded here, so this exception does not tell the caller that nothing
  // was created; a blind second try could create the role twice.
  if (role.id.isEmpty()) throw ApiException(QStringLiteral("Server did not return the new role id."));
  co_return role;
}

QCoro::Task<BranchRole> updateRoleOf(HttpPtr http, SessionPtr session, QString id, BranchRolePayload payload) {
  const QString path = rolePath(*session, id);
  const Json body = co_await request(http->patch(path, net::HttpBody::json(payload.toJson())),
                                     QStringLiteral("Failed to update role."));
  // The result is read from the answer, not from the payload, and unlike in createRoleOf its id is
  // not checked.
  co_return BranchRole::fromApi(singleRecord(body));
}

QCoro::Task<> deleteRoleOf(HttpPtr http, SessionPtr session, QString id) {
  const QString path = rolePath(*session, id);
  // The answer's body is dropped; a delete that returns without an exception is the whole result.
  co_await request(http->deleteResource(path), QStringLiteral("Failed to delete role."));
}

QCoro::Task<QList<BranchUser>> listUsersOf(HttpPtr http, SessionPtr session) {
  const QString path = usersPath(*session);
  net::QueryItems query;
  // No further page is asked for, and the filter below runs after paging, so fewer than 100 users
  // can come back even from a full page.
  query.append({QString::fromLatin1("per_page"), QString::fromLatin1("100")});
  const QString fallback = QString::fromLatin1("Failed to load branch users.");
  const Json body = co_await request(http->get(path, query), fallback);
  QList<BranchUser> users;
  for (const Json& record : ApiJson::extractListWithIncluded(body)) {
    BranchUser user = BranchUser::fromApi(record);
    if (!user.id.isEmpty()) users.append(std::move(user));
  }
  co_return users;
}

QCoro::Task<BranchUser> getUserOf(HttpPtr http, SessionPtr session, QString id) {
  const QString path = userPath(*session, id);
  const Json body = co_await request(http->get(path), QStringLiteral("Failed to load branch user."));
  co_return BranchUser::fromApi(singleRecord(body));
}

QCoro::Task<BranchUser> createUserOf(HttpPtr http, SessionPtr session, BranchUserCreatePayload payload) {
  const QString path = usersPath(*session);
  const Json body = co_await request(http->post(path, net::HttpBody::json(payload.toJson())),
                                     QStringLiteral("Failed to create branch user."));
  BranchUser user = BranchUser::fromApi(singleRecord(body));
  // As for a new role: the request itself went through, only the id needed to address the user
  // later is absent.
  if (user.id.isEmpty()) throw ApiException(QStringLiteral("Server did not return the new user id."));
  co_return user;
}

QCoro::Task<BranchUser> updateUserOf(HttpPtr http, SessionPtr session, QString id, BranchUserUpdatePayload payload) {
  const QString path = userPath(*session, id);
  const Json body = co_await request(http->patch(path, net::HttpBody::json(payload.toJson())),
                                     QStringLiteral("Failed to update branch user."));
  co_return BranchUser::fromApi(singleRecord(body));
}

QCoro::Task<> revokeUserOf(HttpPtr http, SessionPtr session, QString id) {
  const QString path = userPath(*session, id);
  // The DELETE goes to the same path that getUserOf and updateUserOf use, so `id` is the branch
  // user's id in all three.
  co_await request(http->deleteResource(path), QStringLiteral("Failed to revoke branch access."));
}

QCoro::Task<QList<BranchPermission>> listPermissionsOf(HttpPtr http, SessionPtr session) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/permissions"));
  const Json body = co_await request(http->get(path), QStringLiteral("Failed to load available permissions."));
  co_return PermissionKeysParser::parseCatalog(body);
}

}  // namespace

AuthorizationApi::AuthorizationApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<UserAccess> AuthorizationApi::fetchAccess() { return fetchAccessOf(http_, session_); }
QCoro::Task<QList<BranchRole>> AuthorizationApi::listRoles() { return listRolesOf(http_, session_); }
QCoro::Task<BranchRole> AuthorizationApi::getRole(QString roleId) { return getRoleOf(http_, session_, std::move(roleId)); }
QCoro::Task<BranchRole> AuthorizationApi::createRole(BranchRolePayload payload) {
  return createRoleOf(http_, session_, std::move(payload));
}
QCoro::Task<BranchRole> AuthorizationApi::updateRole(QString roleId, BranchRolePayload payload) {
  return updateRoleOf(http_, session_, std::move(roleId), std::move(payload));
}
QCoro::Task<> AuthorizationApi::deleteRole(QString roleId) { return deleteRoleOf(http_, session_, std::move(roleId)); }
QCoro::Task<QList<BranchUser>> AuthorizationApi::listUsers() { return listUsersOf(http_, session_); }
QCoro::Task<BranchUser> AuthorizationApi::getUser(QString branchUserId) {
  return getUserOf(http_, session_, std::move(branchUserId));
}
QCoro::Task<BranchUser> AuthorizationApi::createUser(BranchUserCreatePayload payload) {
  return createUserOf(http_, session_, std::move(payload));
}
QCoro::Task<BranchUser> AuthorizationApi::updateUser(QString branchUserId, BranchUserUpdatePayload payload) {
  return updateUserOf(http_, session_, std::move(branchUserId), std::move(payload));
}
QCoro::Task<> AuthorizationApi::revokeUser(QString branchUserId) {
  return revokeUserOf(http_, session_, std::move(branchUserId));
}
QCoro::Task<QList<BranchPermission>> AuthorizationApi::listAvailablePermissions() {
  return listPermissionsOf(http_, session_);
}

}  // namespace orvo
