#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace orvo {

// Where the program keeps values that must not sit in the preferences in the clear (the bearer token).
// Implementations never log values.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The value under `key`; std::nullopt when there is none or it cannot be read.
  virtual std::optional<QString> read(const QString& key) = 0;
  // Stores `value` under `key`; false when it could not be stored (the previous value then stays).
  virtual bool write(const QString& key, const QString& value) = 0;
  // Removes `key`; true when it is gone afterwards (also when it was never there).
  virtual bool remove(const QString& key) = 0;
};

// The store this platform offers, keeping its file in `folder`: DPAPI-protected values on Windows, an
// owner-only file elsewhere.
std::unique_ptr<SecretStore> createPlatformSecretStore(const QString& folder);

}  // namespace orvo
