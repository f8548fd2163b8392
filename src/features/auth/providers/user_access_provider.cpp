/*
 * Fetches what the signed-in user may do and turns it into the answers the screens ask for.
 * UserAccessNotifier holds the fetched access, and effectiveUserAccessProvider combines it with
 * the sign-in state, so a change in either is computed anew. A failed or unfinished load comes out
 * as a default UserAccess, not as an error, and UserAccessWidgetRef puts its questions to whatever
 * access it was given.
 */
#include "features/auth/providers/user_access_provider.h"

#include <QLoggingCategory>

#include <exception>

#include "core/auth/access_rules.h"
#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/authorization_api.h"
#include "features/auth/providers/auth_provider.h"

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcAccess, "orvo.access")

}  // namespace

namespace providers {

std::shared_ptr<AuthorizationApi> buildAuthorizationApi(Ref& ref) {
  return std::make_shared<AuthorizationApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

UserAccess buildEffectiveUserAccess(Ref& ref) {
  const AsyncValue<UserAccess> loadedState = ref.watch(userAccessProvider);
  const AsyncValue<std::optional<AuthState>> auth = ref.watch(authProvider);

  // Only a settled load counts: while loading, the previous value may be another tenant's.
  if (loadedState.isLoading() || loadedState.hasError() || !loadedState.hasValue()) return UserAccess{};
  const UserAccess& access = loadedState.value();
  // A not-loaded access leaves here before the role name is looked at, so the role alone opens
  // nothing until a fetch has succeeded.
  if (!access.loaded || isUnrestrictedAccess(access)) return access;

  std::optional<QString> roleName;
  if (!auth.isLoading() && !auth.hasError() && auth.hasValue() && auth.value()) {
    roleName = auth.value()->user.roleName;
  }
  return isUnrestrictedRoleName(roleName) ? access.copyWith() : access;
}

}  // namespace providers

QCoro::Task<UserAccess> UserAccessNotifier::build(Ref& ref) {
  try {
    const std::shared_ptr<AuthorizationApi> api = ref.read(authorizationApiProvider);
    co_return co_await api->fetchAccess();
  } catch (const std::exception& e) {
    // The failure ends in the log and the default access is returned below, so the provider
    // settles on a value and not on an error.
    qCInfo(lcAccess) << "access.load_failed" << e.what();
  } catch (...) {
    qCInfo(lcAccess) << "access.load_failed";
  }
  co_return UserAccess{};
}

QCoro::Task<> UserAccessNotifier::refresh() {
  // Taken before the wait, so that mounted() afterwards speaks of the build this refresh began in.
  Ref ref = liveRef();
  const std::shared_ptr<AuthorizationApi> api = ref.read(authorizationApiProvider);
  // From here until the fetch ends the effective access is the default one, even when the old
  // value was good.
  setState(AsyncValue<UserAccess>::loading());
  std::optional<UserAccess> access;
  std::exception_ptr failure;
  try {
    access = co_await api->fetchAccess();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ref.mounted()) co_return;  // reset meanwhile: the new build owns the state
  if (failure) {
    // The state is settled before the rethrow; the other way round the provider would stay loading
    // after a failure.
    setState(AsyncValue<UserAccess>::data(UserAccess{}));
    std::rethrow_exception(failure);
  }
  // Without a failure the fetch has assigned access, so it can be dereferenced.
  setState(AsyncValue<UserAccess>::data(std::move(*access)));
}

bool UserAccessWidgetRef::canManageRoles() const { return canManageBranchRoles(userAccess); }
bool UserAccessWidgetRef::canManageUsers() const { return canManageBranchUsers(userAccess); }
bool UserAccessWidgetRef::canViewSalesHistoryNav() const { return canViewSalesHistory(userAccess); }
bool UserAccessWidgetRef::canAccessManagementNav() const { return canAccessManagement(userAccess); }

const Provider<std::shared_ptr<AuthorizationApi>> authorizationApiProvider{
    providers::buildAuthorizationApi, {.name = QStringLiteral("authorizationApiProvider")}};
const AsyncNotifierProvider<UserAccessNotifier> userAccessProvider{
    {.name = QStringLiteral("userAccessProvider"), .tag = tenantScope(TenantScoped::userAccess)}};
const Provider<UserAccess> effectiveUserAccessProvider{
    providers::buildEffectiveUserAccess, {.name = QStringLiteral("effectiveUserAccessProvider")}};

}  // namespace orvo
