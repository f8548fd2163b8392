/*
 * Turns passwords into salted PBKDF2 hashes and checks passwords against them. create draws a salt
 * and derives the hash; encoded writes both with the iteration count as text, and parse rebuilds
 * the object from that text. verify derives again with the stored salt and count, so hashes made
 * with another count still verify.
 */
#include "backend/auth/password_hash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace orvo::backend {

namespace {

constexpr auto kScheme = "pbkdf2-sha256";
// parse refuses a hash of any other length, so changing this makes text already stored unreadable.
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
constexpr int kMaxIterations = 10'000'000;

QByteArray randomBytes(int count) {
  QByteArray bytes(count, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return bytes;
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered over the whole length instead of stopping at the first, so the time
  // taken does not tell where the bytes differ.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

PasswordHash::PasswordHash(int iterations, QByteArray salt, QByteArray hash)
    : iterations_(iterations), salt_(std::move(salt)), hash_(std::move(hash)) {}

QByteArray PasswordHash::derive(const QString& password, const QByteArray& salt, int iterations) {
  return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                            kHashBytes);
}

PasswordHash PasswordHash::create(const QString& password, int iterations) {
  const QByteArray salt = randomBytes(kSaltBytes);
  return PasswordHash(iterations, salt, derive(password, salt, iterations));
}

std::optional<PasswordHash> PasswordHash::parse(const QString& encoded) {
  const QStringList pieces = encoded.split(u'$');
  // The base64 alphabet has no $, so well-formed text splits into exactly four pieces.
  if (pieces.size() != 4 || pieces[0] != QLatin1String(kScheme)) return std::nullopt;
  bool ok = false;
  const int iterations = pieces[1].toInt(&ok);
  // The count sets how long verify runs, so text asking for 0 or 10,000,001 rounds is refused
  // before any derivation.
  if (!ok || iterations < 1 || iterations > kMaxIterations) return std::nullopt;
  const auto salt = QByteArray::fromBase64Encoding(pieces[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const auto hash = QByteArray::fromBase64Encoding(pieces[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes) return std::nullopt;
  return PasswordHash(iterations, salt.decoded, hash.decoded);
}

QString PasswordHash::encoded() const {
  return QLatin1String(kScheme) + u'$' + QString::number(iterations_) + u'$' + QString::fromLatin1(salt_.toBase64()) +
         u'$' + QString::fromLatin1(hash_.toBase64());
}

bool PasswordHash::verify(const QString& password) const {
  return equalInConstantTime(derive(password, salt_, iterations_), hash_);
}

}  // namespace orvo::backend
