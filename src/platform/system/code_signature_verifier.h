#pragma once

// Whether a program file carries a valid code signature before the program starts it (the downloaded
// installer). On Windows the system's trust check decides (WinVerifyTrust over the file's Authenticode
// signature, with the revocation of the whole chain checked); elsewhere no signature can be checked and
// every file is refused.
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

class CodeSignatureVerifier {
 public:
  virtual ~CodeSignatureVerifier() = default;

  // Nothing when the file is signed and trusted; otherwise why it is refused.
  virtual std::optional<QString> refusal(const QString& filePath) = 0;
};

// The platform's check (see above).
class SystemCodeSignatureVerifier final : public CodeSignatureVerifier {
 public:
  std::optional<QString> refusal(const QString& filePath) override;
};

// For tests: answers what it is told and records the files it was asked about.
class FakeCodeSignatureVerifier final : public CodeSignatureVerifier {
 public:
  std::optional<QString> refusal(const QString& filePath) override {
    asked.append(filePath);
    return answer;
  }

  std::optional<QString> answer;  // nothing: trusted
  QStringList asked;
};

}  // namespace orvo
