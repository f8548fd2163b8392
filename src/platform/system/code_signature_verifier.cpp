/*
 * Turns the platform's signature check into a refusal message, with the branch chosen at compile
 * time.
 */
#include "platform/system/code_signature_verifier.h"

#ifdef Q_OS_WIN
#include "platform/system/windows_code_signature.h"
#endif

namespace orvo {

std::optional<QString> SystemCodeSignatureVerifier::refusal(const QString& filePath) {
#ifdef Q_OS_WIN
  const wincodesign::TrustOutcome outcome = wincodesign::verifyFile(filePath.toStdWString());
  // Any outcome not marked trusted falls through to a refusal that carries its error text.
  if (outcome.trusted) return std::nullopt;
  return QStringLiteral("The installer's signature is not valid: %1").arg(QString::fromStdWString(outcome.error));
#else
  Q_UNUSED(filePath);
  return QStringLiteral("Installer signatures can only be checked on Windows.");
#endif
}

}  // namespace orvo
