/*
 * Keeps each login token as a key in an in-memory hash, so a token lives no longer than its store.
 */
#include "backend/auth/token_store.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace orvo::backend {

QString TokenStore::issue(const QString& userId) {
  QByteArray bytes(32, Qt::Uninitialized);
  // 32 bytes from the system's generator become 64 hex characters, used as the key.
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  const QString token = QString::fromLatin1(bytes.toHex());
  users_.insert(token, userId);
  return token;
}

void TokenStore::revoke(const QString& token) { users_.remove(token); }

std::optional<QString> TokenStore::userFor(const QString& token) const {
  if (token.isEmpty()) return std::nullopt;
  const auto it = users_.constFind(token);
  if (it == users_.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace orvo::backend
