#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The back-end terminal (register) this device is bound to, as the device keeps it per company and
// branch.
struct TerminalRecord {
  qint64 id = 0;  // 0 when unreadable
  std::optional<QString> name;
  std::optional<QString> deviceId;

  // "id" as an integer, or a value whose text form reads as one, else 0; "name" and "device_id" in
  // their text form when present (null counts as absent). Never throws.
  static TerminalRecord fromJson(const Json& json);
  // "id", then "name" and "device_id" only when set.
  Json toJson() const;

  bool operator==(const TerminalRecord&) const = default;
};

}  // namespace orvo
