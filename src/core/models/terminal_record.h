#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The terminal (register) this device is registered as, kept on the device per company and branch.
struct TerminalRecord {
  qint64 id = 0;  // the terminal's id on the back end; 0 when unreadable
  std::optional<QString> name;
  std::optional<QString> deviceId;  // this device's id as sent when registering

  // The stored object: "id" as an integer, or a value whose text form reads as one, else 0; "name"
  // and "device_id" in their text form when present (null counts as absent). Never throws.
  static TerminalRecord fromJson(const Json& json);
  // "id", then "name" and "device_id" only when set; fromJson reads it back to an equal record.
  Json toJson() const;

  bool operator==(const TerminalRecord&) const = default;
};

}  // namespace orvo
