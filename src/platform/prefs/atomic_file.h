#pragma once

#include <QFileDevice>
#include <QString>

#include <optional>

namespace orvo {

// Replaces the file at `path` with `data` in one step: the bytes go to a temporary file in the same
// folder, which is renamed over the old file only once everything was written. A reader therefore sees
// either the old content or the new one, never a half-written file. A missing folder is created for
// its owner alone (0700).
//
// When `permissions` is given they are applied to the temporary file before any byte is written, so the
// data never sits on disk under wider permissions. Returns false (and a reason in `error`) on failure; the
// old file is then untouched.
bool writeFileAtomically(const QString& path, const QByteArray& data,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                         QString* error = nullptr);

}  // namespace orvo
