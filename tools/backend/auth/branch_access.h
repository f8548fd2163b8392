#pragma once

#include <QString>

#include <optional>

#include "backend/json.h"

namespace orvo::backend {

class DataStore;

// What one branch user holds: the permission keys (given directly or through a role), the role, and whether
// the role allows everything. Branch data: "roles" [{"id", "name", "is_system", "allow_all",
// "permission_keys"}] and "branch_users" [{"id", "user_id", "active", "authorization": {"mode", "role_id" |
// "permission_keys"}}].
struct BranchGrant {
  Json keys = Json::array();
  const Json* role = nullptr;  // into the branch's "roles"; valid while they are not changed
  bool allowAll = false;

  bool holds(const Json& key) const;
  // Whether every key of the list is held; false for anything but a list.
  bool holdsAll(const Json& keys) const;
  // Reads as allowing everything (readsAsUnrestricted) where `other` does not allow everything, or holds a
  // key `other` lacks.
  bool isWiderThan(const BranchGrant& other) const;
  // Whether the program reads this access as allowing everything: it does, it holds no key at all, or its
  // role bears a reserved name.
  bool readsAsUnrestricted() const;
};

// The grant of a branch user record ({"authorization": ...}) against the branch's roles.
BranchGrant grantOf(const Json& roles, const Json& branchUser);

// The active access of the user in the branch; nullopt without one.
std::optional<BranchGrant> activeGrant(DataStore& data, const QString& companyId, const QString& branchId,
                                       const QString& userId);

// Role names that the client reads as allowing everything ("Owner", "Admin", "System Administrator", ...),
// also where they only look so (compared as the program compares them, by what a reader sees and the
// Unicode confusables skeleton: platform/text/look_alike.h): only a caller who is allowed everything may
// give them.
bool isReservedRoleName(const QString& name);

}  // namespace orvo::backend
