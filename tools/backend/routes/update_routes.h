#pragma once

// The desktop-update manifest and the installer downloads it names. Nothing is published until a test
// or the demo sets a manifest; the manifest route then answers it as set.
#include <QByteArray>
#include <QString>

#include <optional>

#include "backend/json.h"

namespace orvo::backend {

class LocalBackend;

// The manifest answered at /api/pos/desktop/update (none: 204 No Content).
void setDesktopUpdateManifest(LocalBackend& backend, std::optional<Json> manifest);
// The bytes answered at /downloads/{file} for that file name.
void setDesktopInstaller(LocalBackend& backend, const QString& fileName, QByteArray bytes);
// A manifest for `version` whose download is the installer `fileName` of this back end, with the bytes'
// SHA-256; `mandatory` and `minVersion` as given.
Json desktopUpdateManifestFor(LocalBackend& backend, const QString& version, const QString& fileName,
                              const QByteArray& bytes, bool mandatory = false,
                              std::optional<QString> minVersion = std::nullopt);

}  // namespace orvo::backend
