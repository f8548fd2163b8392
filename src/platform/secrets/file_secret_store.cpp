/*
 * Passes each call straight to the secret file, created with the owner-only flag because the
 * values are written there without encryption.
 */
#include "platform/secrets/file_secret_store.h"

namespace orvo {

FileSecretStore::FileSecretStore(const QString& filePath) : file_(filePath, /*ownerOnly=*/true) {}

std::optional<QString> FileSecretStore::read(const QString& key) { return file_.read(key); }

bool FileSecretStore::write(const QString& key, const QString& value) { return file_.write(key, value); }

bool FileSecretStore::remove(const QString& key) { return file_.remove(key); }

}  // namespace orvo
