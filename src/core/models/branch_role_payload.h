#pragma once

#include <QString>
#include <QStringList>

#include "core/utils/json.h"

namespace orvo {

// The body that creates or updates a role.
struct BranchRolePayload {
  QString name;
  QStringList permissionKeys;

  // {"name": name trimmed, "permission_keys": keys as given}.
  Json toJson() const;

  bool operator==(const BranchRolePayload&) const = default;
};

}  // namespace orvo
