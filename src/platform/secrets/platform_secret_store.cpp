/*
 * Picks the secret store at compile time: DPAPI encryption on Windows, an owner-only file
 * elsewhere. The file names differ, so neither store opens the other's format.
 */
#include <QDir>

#include "platform/secrets/secret_store.h"

#ifdef _WIN32
#include "platform/secrets/dpapi_secret_store.h"
#else
#include "platform/secrets/file_secret_store.h"
#endif

namespace orvo {

std::unique_ptr<SecretStore> createPlatformSecretStore(const QString& folder) {
#ifdef _WIN32
  return std::make_unique<DpapiSecretStore>(QDir(folder).filePath(QStringLiteral("secrets.dpapi.json")));
#else
  return std::make_unique<FileSecretStore>(QDir(folder).filePath(QStringLiteral("secrets.json")));
#endif
}

}  // namespace orvo
