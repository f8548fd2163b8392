#pragma once

// The level granted for each security permission key of the back office ("sales.void_order", ...), kept
// on this device under "security_permissions_v1". Keys keep the order they were stored or listed in.
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

struct SecurityPermissions {
  QList<QPair<QString, qint64>> levels;

  // When "levels" is an object: each entry's key → its value truncated to an integer (JSON null → 0).
  // A value that is not a number or null, or a number beyond the 64-bit range, throws RecordFormatError.
  // "levels" absent or not an object gives no levels at all.
  static SecurityPermissions fromJson(const Json& json);
  // {"levels": {key: level, ...}}.
  Json toJson() const;

  std::optional<qint64> level(const QString& key) const;

  bool operator==(const SecurityPermissions&) const = default;
};

}  // namespace orvo
