#pragma once

#include "platform/secrets/secret_file.h"
#include "platform/secrets/secret_store.h"

namespace orvo {

// Secrets in one JSON file that only its owner may read or write (0600). For systems without a
// per-user protection service; the file's permissions are the protection.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(const QString& filePath);

  const QString& filePath() const { return file_.path(); }

  std::optional<QString> read(const QString& key) override;
  bool write(const QString& key, const QString& value) override;
  bool remove(const QString& key) override;

 private:
  SecretFile file_;
};

}  // namespace orvo
