#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// One entry of the catalogue of grantable permissions.
struct BranchPermission {
  QString key;
  std::optional<QString> label;  // shown for the key; the key itself when absent
  std::optional<QString> group;  // the heading the permission picker lists it under

  // Key: the first present of "key", "permission_key", "permissionKey", "permission", "id", "name"
  // (trimmed; "_" read as "." when it holds no "."; case kept). Label: "label", "title", "description",
  // "name", else the key. Group: "group", "category", "section" when not blank. JSON:API records are
  // read flat.
  static BranchPermission fromApi(const Json& record);

  bool operator==(const BranchPermission&) const = default;
};

}  // namespace orvo
