#pragma once

#ifdef _WIN32

#include "platform/secrets/secret_file.h"
#include "platform/secrets/secret_store.h"

namespace orvo {

// Secrets protected with the Windows data protection API for the current user: each value is encrypted
// with CryptProtectData and kept base64-encoded in one JSON file; only the same Windows user can decrypt.
class DpapiSecretStore final : public SecretStore {
 public:
  explicit DpapiSecretStore(const QString& filePath);

  std::optional<QString> read(const QString& key) override;
  bool write(const QString& key, const QString& value) override;
  bool remove(const QString& key) override;

 private:
  SecretFile file_;
};

}  // namespace orvo

#endif  // _WIN32
