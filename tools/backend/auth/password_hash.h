#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo::backend {

// A salted PBKDF2-HMAC-SHA256 password hash, written "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt
// and hash in base64). Only this form is kept in memory or in data files; the password itself never is.
class PasswordHash {
 public:
  // Enough for a back end that only ever listens on 127.0.0.1, and keeps sign-ins in tests quick.
  static constexpr int kDefaultIterations = 10000;

  // Hashes a password with a fresh random salt.
  static PasswordHash create(const QString& password, int iterations = kDefaultIterations);
  // nullopt when the text is not in the form above.
  static std::optional<PasswordHash> parse(const QString& encoded);

  QString encoded() const;
  bool verify(const QString& password) const;

 private:
  PasswordHash(int iterations, QByteArray salt, QByteArray hash);
  static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);

  int iterations_ = 0;
  QByteArray salt_;
  QByteArray hash_;
};

}  // namespace orvo::backend
