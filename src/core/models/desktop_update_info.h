#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The back end's desktop-update manifest. Read only; never written back.
struct DesktopUpdateInfo {
  QString version;                    // trimmed
  std::optional<QString> minVersion;  // trimmed; absent when missing or null (an empty text stays empty)
  QString downloadUrl;                // trimmed
  QString sha256;                     // trimmed, lower case
  bool mandatory = false;

  bool hasDownloadUrl() const { return !downloadUrl.isEmpty(); }

  static DesktopUpdateInfo fromJson(const Json& json);

  bool operator==(const DesktopUpdateInfo&) const = default;
};

}  // namespace orvo
