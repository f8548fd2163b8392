#pragma once

#include <QHash>

#include "platform/secrets/secret_store.h"

namespace orvo {

// Keeps values in memory only (tests); every write succeeds.
class InMemorySecretStore final : public SecretStore {
 public:
  std::optional<QString> read(const QString& key) override;
  bool write(const QString& key, const QString& value) override;
  bool remove(const QString& key) override;

 private:
  QHash<QString, QString> values_;
};

}  // namespace orvo
