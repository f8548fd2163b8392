/*
 * Loads the users, roles and grantable permissions from the authorization API and the security
 * levels from a local repository. The user and role notifiers share refreshList(), to which each
 * passes its own counter and the API method that fetches its list. Their writes await the API
 * first and then go through reloadAfterWrite(), which calls the notifier's refresh(). The
 * permission catalogue has its own loader with a built-in fallback.
 */
#include "features/management/providers/mgmt_users_roles_provider.h"

#include <QLoggingCategory>

#include "core/auth/permission_keys_parser.h"
#include "core/providers/mgmt_store_providers.h"
#include "core/repositories/mgmt_local_stores.h"
#include "core/services/authorization_api.h"
#include "core/utils/api_json.h"
#include "features/auth/providers/user_access_provider.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcUsersRoles, "orvo.users_roles")

// Loads a list for refresh(): loading over the last list, then the list when this refresh is still the
// latest one; a failure puts the last list back (when still the latest) and reaches the caller.
template <typename Notifier, typename T>
QCoro::Task<> refreshList(Notifier* notifier, int* latest, Ref ref,
                          QCoro::Task<QList<T>> (AuthorizationApi::*load)()) {
  // Each refresh takes the next number and compares it again after the request. If refresh 1 is
  // still waiting when refresh 2 starts, the counter stands at 2, so the late answer of 1 no
  // longer matches and is dropped.
  const int mine = ++*latest;
  // Has to be read before the loading state is set, as it is what a failure puts back.
  const std::optional<QList<T>> before = notifier->state().valueOrNull();
  notifier->setState(AsyncValue<QList<T>>::loading());
  std::exception_ptr failure;
  QList<T> loaded;
  try {
    const std::shared_ptr<AuthorizationApi> api = ref.read(authorizationApiProvider);
    loaded = co_await ((*api).*load)();
  } catch (...) {
    failure = std::current_exception();
  }
  // The notifier and counter are raw pointers, so neither is used once the provider is unmounted;
  // the caller still learns of a failure.
  if (!ref.mounted()) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  if (mine == *latest) {
    if (failure) {
      // The failure does not become an error state: the list returns to data, empty if there was
      // none before, and the exception goes to the caller below.
      notifier->setState(AsyncValue<QList<T>>::data(before.value_or(QList<T>())));
    } else {
      notifier->setState(AsyncValue<QList<T>>::data(std::move(loaded)));
    }
  }
  // Outside the number check, so a refresh that was overtaken still reports its own failure.
  if (failure) std::rethrow_exception(failure);
}

// The reload after an accepted write: its failure is logged, not passed on.
template <typename Notifier>
QCoro::Task<> reloadAfterWrite(Notifier* notifier, const char* what) {
  // Goes through the public refresh(), so the reload takes a number of its own and overtakes a
  // refresh that is still running.
  try {
    co_await notifier->refresh();
  } catch (...) {
    qCWarning(lcUsersRoles).noquote() << "[users-roles]" << what
                                      << "saved; reloading the list failed:" << ApiJson::messageFor(std::current_exception());
  }
}

}  // namespace

// ---- users ----------------------------------------------------------------------------------------

QCoro::Task<QList<BranchUser>> MgmtBranchUsersNotifier::build(Ref& ref) {
  try {
    // Awaiting inside the try is what brings a failed request into this catch; returning the task
    // unawaited would let the exception pass it by.
    co_return co_await ref.read(authorizationApiProvider)->listUsers();
  } catch (...) {
    co_return QList<BranchUser>();
  }
}

QCoro::Task<> MgmtBranchUsersNotifier::refresh() {
  co_await refreshList<MgmtBranchUsersNotifier, BranchUser>(this, &latestRefresh_, ref(), &AuthorizationApi::listUsers);
}

QCoro::Task<BranchUser> MgmtBranchUsersNotifier::create(BranchUserCreatePayload payload) {
  // A refused request throws here, so the reload below is reached just for a write the back end
  // accepted.
  const BranchUser created = co_await ref().read(authorizationApiProvider)->createUser(std::move(payload));
  co_await reloadAfterWrite(this, "user created");
  co_return created;
}

// The id and payload are taken by value, so they live in the coroutine's frame even if the
// caller's own copies are gone before the request ends.
QCoro::Task<BranchUser> MgmtBranchUsersNotifier::updateUser(QString userId, BranchUserUpdatePayload payload) {
  const BranchUser updated = co_await ref().read(authorizationApiProvider)->updateUser(userId, std::move(payload));
  co_await reloadAfterWrite(this, "user updated");
  co_return updated;
}

QCoro::Task<> MgmtBranchUsersNotifier::revoke(QString userId) {
  co_await ref().read(authorizationApiProvider)->revokeUser(userId);
  co_await reloadAfterWrite(this, "user revoked");
}

// ---- roles ----------------------------------------------------------------------------------------

QCoro::Task<QList<BranchRole>> MgmtBranchRolesNotifier::build(Ref& ref) {
  try {
    co_return co_await ref.read(authorizationApiProvider)->listRoles();
  } catch (...) {
    co_return QList<BranchRole>();
  }
}

QCoro::Task<> MgmtBranchRolesNotifier::refresh() {
  co_await refreshList<MgmtBranchRolesNotifier, BranchRole>(this, &latestRefresh_, ref(), &AuthorizationApi::listRoles);
}

QCoro::Task<BranchRole> MgmtBranchRolesNotifier::create(BranchRolePayload payload) {
  const BranchRole created = co_await ref().read(authorizationApiProvider)->createRole(std::move(payload));
  co_await reloadAfterWrite(this, "role created");
  co_return created;
}

QCoro::Task<BranchRole> MgmtBranchRolesNotifier::updateRole(QString roleId, BranchRolePayload payload) {
  const BranchRole updated = co_await ref().read(authorizationApiProvider)->updateRole(roleId, std::move(payload));
  co_await reloadAfterWrite(this, "role updated");
  co_return updated;
}

QCoro::Task<> MgmtBranchRolesNotifier::deleteRole(QString roleId) {
  // Nothing is removed from the shown list by hand; the role disappears when the reload brings a
  // list without it.
  co_await ref().read(authorizationApiProvider)->deleteRole(roleId);
  co_await reloadAfterWrite(this, "role deleted");
}

// ---- catalogue and levels -------------------------------------------------------------------------

namespace {

QCoro::Task<QList<BranchPermission>> loadPermissionCatalog(Ref ref) {
  try {
    QList<BranchPermission> listed = co_await ref.read(authorizationApiProvider)->listAvailablePermissions();
    // An empty answer counts as no catalogue and falls through to the built-in one, just as a
    // failure does.
    if (!listed.isEmpty()) co_return listed;
  } catch (...) {
    qCDebug(lcUsersRoles).noquote() << "[users-roles] permission catalogue failed:"
                                    << ApiJson::messageFor(std::current_exception());
  }
  co_return PermissionKeysParser::knownCatalog();
}

}  // namespace

QCoro::Task<QList<BranchPermission>> BranchPermissionsCatalogNotifier::build(Ref& ref) {
  co_return co_await loadPermissionCatalog(ref);
}

QCoro::Task<> BranchPermissionsCatalogNotifier::refresh() {
  Ref current = ref();
  setState(AsyncValue<QList<BranchPermission>>::loading());
  // Needs no try: loadPermissionCatalog() catches the request's failure itself, so the loading
  // state set above gives way to data, provided the notifier is still mounted.
  QList<BranchPermission> catalog = co_await loadPermissionCatalog(current);
  if (current.mounted()) setState(AsyncValue<QList<BranchPermission>>::data(std::move(catalog)));
}

QCoro::Task<SecurityPermissions> SecurityPermissionsNotifier::build(Ref& ref) {
  // The read is synchronous; co_return is what makes this a coroutine, so an exception from the
  // repository travels in the task to whoever awaits it.
  co_return ref.read(securityPermissionsRepositoryProvider)->getPermissions();
}

const AsyncNotifierProvider<MgmtBranchUsersNotifier> mgmtBranchUsersProvider{
    {.name = QStringLiteral("mgmtBranchUsersProvider"), .tag = tenantScope(TenantScoped::mgmtBranchUsers)}};
const AsyncNotifierProvider<MgmtBranchRolesNotifier> mgmtBranchRolesProvider{
    {.name = QStringLiteral("mgmtBranchRolesProvider"), .tag = tenantScope(TenantScoped::mgmtBranchRoles)}};
const AsyncNotifierProvider<BranchPermissionsCatalogNotifier> branchPermissionsCatalogProvider{
    {.name = QStringLiteral("branchPermissionsCatalogProvider"),
     .tag = tenantScope(TenantScoped::branchPermissionsCatalog)}};
const AsyncNotifierProvider<SecurityPermissionsNotifier> securityPermissionsProvider{
    {.name = QStringLiteral("securityPermissionsProvider"), .tag = tenantScope(TenantScoped::securityPermissions)}};

}  // namespace orvo
