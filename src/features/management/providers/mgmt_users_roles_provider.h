#pragma once

// The data of the back office's users-and-roles page: the users with access to the selected branch, the
// branch's roles, the catalogue of grantable permissions and the device's security levels. All four are
// reset with the tenant.
//
// Lists and their refreshes:
// - The first load never shows an error: a failure gives an empty list.
// - refresh() shows loading over the last list, then the new list. A refresh that fails puts the last
//   list back and passes the failure to its caller. Of overlapping refreshes the one started last decides
//   the list; an earlier one that ends later changes nothing.
// - A write (create, update, revoke, delete) calls the back end, then reloads the list. A failed write
//   reloads nothing and passes its ApiException on unchanged. A write the back end accepted is done even
//   when only the reload after it fails: the caller gets the write's result and the list stays as it was.
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/models/branch_permission.h"
#include "core/models/branch_role.h"
#include "core/models/branch_role_payload.h"
#include "core/models/branch_user.h"
#include "core/models/branch_user_create_payload.h"
#include "core/models/branch_user_update_payload.h"
#include "core/models/security_permissions.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

class MgmtBranchUsersNotifier : public AsyncNotifier<QList<BranchUser>> {
public:
  QCoro::Task<QList<BranchUser>> build(Ref& ref) override;
  QCoro::Task<> refresh();
  // The user the back end created.
  QCoro::Task<BranchUser> create(BranchUserCreatePayload payload);
  QCoro::Task<BranchUser> updateUser(QString userId, BranchUserUpdatePayload payload);
  // The user loses access to the branch.
  QCoro::Task<> revoke(QString userId);

private:
  int latestRefresh_ = 0;
};

class MgmtBranchRolesNotifier : public AsyncNotifier<QList<BranchRole>> {
public:
  QCoro::Task<QList<BranchRole>> build(Ref& ref) override;
  QCoro::Task<> refresh();
  QCoro::Task<BranchRole> create(BranchRolePayload payload);
  QCoro::Task<BranchRole> updateRole(QString roleId, BranchRolePayload payload);
  QCoro::Task<> deleteRole(QString roleId);

private:
  int latestRefresh_ = 0;
};

// The grantable permissions: the back end's list, or the ten built-in ones when it answers none or fails.
// Never fails.
class BranchPermissionsCatalogNotifier : public AsyncNotifier<QList<BranchPermission>> {
public:
  QCoro::Task<QList<BranchPermission>> build(Ref& ref) override;
  QCoro::Task<> refresh();
};

// The levels stored under "security_permissions_v1", or every known key at level 0; an unreadable stored
// value is the error.
class SecurityPermissionsNotifier : public AsyncNotifier<SecurityPermissions> {
public:
  QCoro::Task<SecurityPermissions> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<MgmtBranchUsersNotifier> mgmtBranchUsersProvider;
extern const AsyncNotifierProvider<MgmtBranchRolesNotifier> mgmtBranchRolesProvider;
extern const AsyncNotifierProvider<BranchPermissionsCatalogNotifier> branchPermissionsCatalogProvider;
extern const AsyncNotifierProvider<SecurityPermissionsNotifier> securityPermissionsProvider;

}  // namespace orvo
