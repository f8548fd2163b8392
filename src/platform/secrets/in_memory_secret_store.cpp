/*
 * Holds the values in a hash that ends with the object; a write replaces an earlier value, and
 * removing an absent key succeeds.
 */
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo {

std::optional<QString> InMemorySecretStore::read(const QString& key) {
  const auto it = values_.constFind(key);
  if (it == values_.constEnd()) return std::nullopt;
  return *it;
}

bool InMemorySecretStore::write(const QString& key, const QString& value) {
  values_.insert(key, value);
  return true;
}

bool InMemorySecretStore::remove(const QString& key) {
  values_.remove(key);
  return true;
}

}  // namespace orvo
