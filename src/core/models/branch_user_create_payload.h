#pragma once

#include <QString>

#include "core/models/branch_user_authorization.h"
#include "core/utils/json.h"

namespace orvo {

// The body that gives a person access to the branch.
struct BranchUserCreatePayload {
  QString email;
  QString name;
  QString phone;
  QString country;
  QString locale;
  QString password;
  BranchUserAuthorization authorization;

  // "email" (always), "name", "phone" (when not blank), "country" (upper case, "SA" when blank), "locale"
  // (lower case, "en" when blank), "password" (when not blank), "authorization"; texts trimmed.
  Json toJson() const;

  bool operator==(const BranchUserCreatePayload&) const = default;
};

}  // namespace orvo
