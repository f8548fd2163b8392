#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace orvo::backend {

// Bearer tokens the back end handed out: random, unguessable, valid until revoked.
class TokenStore {
 public:
  QString issue(const QString& userId);
  void revoke(const QString& token);
  void clear() { users_.clear(); }
  // The user a token belongs to; nullopt for a token never issued or already revoked.
  std::optional<QString> userFor(const QString& token) const;

 private:
  QHash<QString, QString> users_;  // token -> user id
};

}  // namespace orvo::backend
