#pragma once

#include <QString>

#include <optional>

#include "core/models/branch_user_authorization.h"
#include "core/utils/json.h"

namespace orvo {

// A person with access to the selected branch.
struct BranchUser {
  QString id;  // the branch-user id of the user resource's path; empty when the record has none
  QString email;
  QString name;
  std::optional<QString> phone;
  std::optional<QString> country;
  bool active = true;
  BranchUserAuthorization authorization;

  // Plain or JSON:API records; person details may sit in a nested or attached "user", "profile",
  // "account" or "member" object.
  static BranchUser fromApi(const Json& record);

  bool operator==(const BranchUser&) const = default;
};

}  // namespace orvo
