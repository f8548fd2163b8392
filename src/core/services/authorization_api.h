#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/branch_permission.h"
#include "core/models/branch_role.h"
#include "core/models/branch_role_payload.h"
#include "core/models/branch_user.h"
#include "core/models/branch_user_create_payload.h"
#include "core/models/branch_user_update_payload.h"
#include "core/models/user_access.h"

namespace orvo {

namespace net {
class HttpClient;
}

class SessionStorage;

// The selected branch's access, roles, users and permission catalogue, under
// "/companies/<company id>/branches/<branch id>". Every call fails with ApiException "Company and branch
// must be selected." before any request when the tenant is not chosen, and maps a failed request with
// its own fallback text (in the .cpp).
class AuthorizationApi {
public:
  AuthorizationApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET "/access": the signed-in user's access (loaded).
  QCoro::Task<UserAccess> fetchAccess();

  // GET "/roles". A listed role without keys is replaced by its detail answer (one request per such
  // role, in list order); when that request fails the role stays as listed. Roles without an id are
  // dropped.
  QCoro::Task<QList<BranchRole>> listRoles();
  QCoro::Task<BranchRole> getRole(QString roleId);
  // Fails with "Server did not return the new role id." when the answer has no id.
  QCoro::Task<BranchRole> createRole(BranchRolePayload payload);
  QCoro::Task<BranchRole> updateRole(QString roleId, BranchRolePayload payload);
  QCoro::Task<> deleteRole(QString roleId);

  // GET "/users?per_page=100": the first page of at most 100 users, in the back end's order; users
  // without an id are dropped.
  QCoro::Task<QList<BranchUser>> listUsers();
  QCoro::Task<BranchUser> getUser(QString branchUserId);
  // Fails with "Server did not return the new user id." when the answer has no id.
  QCoro::Task<BranchUser> createUser(BranchUserCreatePayload payload);
  QCoro::Task<BranchUser> updateUser(QString branchUserId, BranchUserUpdatePayload payload);
  QCoro::Task<> revokeUser(QString branchUserId);

  // GET "/permissions": the catalogue of grantable permissions.
  QCoro::Task<QList<BranchPermission>> listAvailablePermissions();

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
