#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// A terminal (register) of the branch as the back end lists, registers or renames it.
struct PosTerminal {
  qint64 id = 0;                    // 0 when absent or not numeric: a record the back end did not identify
  QString name;                     // empty when absent
  std::optional<QString> deviceId;  // trimmed; absent when blank

  // A plain record or a JSON:API resource object (its attributes, with the outer "id" over theirs).
  // Id: the first present of "id", "pos_terminal_id", "terminal_id", as an integer or a text reading
  // as one, else 0 (later keys are not tried once one is present). Device id: "device_id", else
  // "deviceId". Never throws.
  static PosTerminal fromJson(const Json& record);

  bool operator==(const PosTerminal&) const = default;
};

}  // namespace orvo
