#pragma once

// What the signed-in user may do in the selected company and branch, and the client of the branch's
// access, users, roles and permission catalogue.
//
// While the access loads (also during a refresh, and right after a change of tenant) and after it failed
// to load, the effective access is the not-loaded one and every gate answers no.
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/models/user_access.h"
#include "core/providers/tenant_scope.h"
#include "features/auth/providers/live_ref.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class AuthorizationApi;

namespace providers {
std::shared_ptr<AuthorizationApi> buildAuthorizationApi(Ref& ref);
UserAccess buildEffectiveUserAccess(Ref& ref);
}  // namespace providers

// Watches apiClientProvider and sessionStorageProvider.
extern const Provider<std::shared_ptr<AuthorizationApi>> authorizationApiProvider;

class UserAccessNotifier : public LiveRefNotifier<UserAccess> {
public:
  // The access fetched from the back end; the not-loaded access when that fails in any way. Watches
  // nothing: fetched once per life of the provider (the tenant reset drops it).
  QCoro::Task<UserAccess> build(Ref& ref) override;

  // Fetches the access again (the provider loads meanwhile). On failure the value becomes the not-loaded
  // access, so the provider never stays loading, and the failure reaches the caller.
  QCoro::Task<> refresh();
};

extern const AsyncNotifierProvider<UserAccessNotifier> userAccessProvider;

// The access the screens use: the loaded access (the not-loaded one while loading or after a failure),
// with allowAll set when it is restricted but the signed-in user's role name is unrestricted. Watches
// userAccessProvider and authProvider.
extern const Provider<UserAccess> effectiveUserAccessProvider;

// The questions the screens ask, on one effective access:
//   consumer_.watch(effectiveUserAccessProvider, [this](const UserAccess& access) {
//     managementEntry_->setVisible(UserAccessWidgetRef{access}.canAccessManagementNav());
//   });
struct UserAccessWidgetRef {
  UserAccess userAccess;

  bool canManageRoles() const;
  bool canManageUsers() const;
  bool canViewSalesHistoryNav() const;
  bool canAccessManagementNav() const;
};

}  // namespace orvo
