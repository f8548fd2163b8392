#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// How a branch user's rights are given: the user's own keys, or the rights of one role.
enum class BranchUserAuthMode { direct, role };

struct BranchUserAuthorization {
  BranchUserAuthMode mode = BranchUserAuthMode::direct;
  std::optional<QString> roleId;
  std::optional<QString> roleName;
  QStringList permissionKeys;  // the directly granted keys, normalised and sorted

  // An empty record gives the default (direct, no role, no keys).
  static BranchUserAuthorization fromApi(const Json& record);
  // {"mode": "direct", "permission_keys": [...]} or {"mode": "role"} with "role_id" as a number when the
  // role id reads as a whole number above 0.
  Json toJson() const;

  bool operator==(const BranchUserAuthorization&) const = default;
};

}  // namespace orvo
