#pragma once

#include "core/models/branch_user_authorization.h"
#include "core/utils/json.h"

namespace orvo {

// The body that changes what a branch user may do.
struct BranchUserUpdatePayload {
  BranchUserAuthorization authorization;

  // {"authorization": ...}.
  Json toJson() const;

  bool operator==(const BranchUserUpdatePayload&) const = default;
};

}  // namespace orvo
