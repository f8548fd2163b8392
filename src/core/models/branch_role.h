#pragma once

#include <QString>
#include <QStringList>

#include "core/utils/json.h"

namespace orvo {

// A role defined for the branch.
struct BranchRole {
  QString id;  // empty when the record has none
  QString name;
  QStringList permissionKeys;  // normalised, sorted
  bool isSystem = false;

  // Keys are taken from the flat attributes, the relationships and nested user or role objects.
  static BranchRole fromApi(const Json& record);

  bool operator==(const BranchRole&) const = default;
};

}  // namespace orvo
