/*
 * Encrypts each value with the Windows data protection API before it reaches the secret file and
 * decrypts it on the way out. A write turns the text into UTF-8, then a cipher blob, then base64,
 * because the file holds JSON text; a read takes the same steps backwards. Keys stay unencrypted,
 * so a removal needs no decryption.
 */
#include "platform/secrets/dpapi_secret_store.h"

#ifdef _WIN32

#include <QLoggingCategory>

#include <windows.h>
#include <dpapi.h>

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcDpapi, "orvo.secrets")

std::optional<QByteArray> protect(const QByteArray& plain) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.constData()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    qCWarning(lcDpapi) << "CryptProtectData failed, error" << GetLastError();
    return std::nullopt;
  }
  // The API allocates the output with LocalAlloc, so the bytes are copied out before LocalFree.
  QByteArray result(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
  LocalFree(out.pbData);
  return result;
}

std::optional<QByteArray> unprotect(const QByteArray& cipher) {
  DATA_BLOB in{static_cast<DWORD>(cipher.size()), reinterpret_cast<BYTE*>(const_cast<char*>(cipher.constData()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    qCWarning(lcDpapi) << "CryptUnprotectData failed, error" << GetLastError();
    return std::nullopt;
  }
  QByteArray result(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
  // LocalFree leaves the contents in place, so the decrypted block is wiped first.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return result;
}

}  // namespace

DpapiSecretStore::DpapiSecretStore(const QString& filePath) : file_(filePath, /*ownerOnly=*/false) {}

std::optional<QString> DpapiSecretStore::read(const QString& key) {
  const std::optional<QString> stored = file_.read(key);
  if (!stored) return std::nullopt;
  // Without the abort option Qt skips invalid characters, and a damaged text would go on to
  // decryption as different bytes.
  const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const std::optional<QByteArray> plain = unprotect(*decoded);
  if (!plain) return std::nullopt;
  return QString::fromUtf8(*plain);
}

bool DpapiSecretStore::write(const QString& key, const QString& value) {
  // Encryption comes first: when it fails, the file and any earlier value stay untouched.
  const std::optional<QByteArray> cipher = protect(value.toUtf8());
  if (!cipher) return false;
  return file_.write(key, QString::fromLatin1(cipher->toBase64()));
}

bool DpapiSecretStore::remove(const QString& key) { return file_.remove(key); }

}  // namespace orvo

#endif  // _WIN32
