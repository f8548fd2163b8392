#pragma once

#include <QDateTime>
#include <QFileDevice>
#include <QString>

#include <chrono>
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

// Removes what writes to `path` left behind when the program was killed between writing the temporary
// file and renaming it: files beside it named "<name>.XXXXXX" (six letters or digits) last written at
// least `minimumAge` before `now`. Younger ones may belong to a write of another instance still under way.
// Returns how many were removed.
int removeStaleWriteLeftovers(const QString& path, std::chrono::seconds minimumAge = std::chrono::minutes(1),
                              const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace orvo
