#pragma once

// DesktopUpdateInstaller: where the downloaded installer lies, whether it is the one the manifest
// names (SHA-256), and starting it. Before it starts, the installer's code signature must be valid (on
// Windows the system's trust check; elsewhere no installer is started). It is started detached with an
// argument list, silently, from its own folder, after a hidden PowerShell script was started that brings
// the installed program back up should the installer not; the script's text is fixed and the program's
// path reaches it in its environment, never spliced into the text. Then the program ends.
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace orvo {

class CodeSignatureVerifier;
class ProcessLauncher;

// A failure of the installer's own steps (a missing file, a checksum that differs, a bad signature).
class DesktopUpdateInstallerError : public std::runtime_error {
public:
  explicit DesktopUpdateInstallerError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

private:
  QString message_;
};

class DesktopUpdateInstaller {
public:
  static inline const QStringList kSilentArguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/NORESTART"),
                                                   QStringLiteral("/SUPPRESSMSGBOXES"),
                                                   QStringLiteral("/CLOSEAPPLICATIONS"),
                                                   QStringLiteral("/FORCECLOSEAPPLICATIONS")};
  // The variable that carries the installed program's path to the relaunch script.
  static inline const QString kRelaunchPathVariable = QStringLiteral("ORVOPOS_RELAUNCH_EXE");

  // `exitProgram` ends the program with a code (QCoreApplication::exit when not given); `environment`
  // reads a variable ("LOCALAPPDATA", "WINDIR"; qEnvironmentVariable when not given).
  DesktopUpdateInstaller(std::shared_ptr<ProcessLauncher> launcher, std::shared_ptr<CodeSignatureVerifier> signatures,
                         std::function<void(int)> exitProgram = {},
                         std::function<QString(const QString&)> environment = {});

  // The temporary folder + "OrvoPos-Setup-" + the version with every character but 0-9, A-Z, a-z, ".",
  // "_" and "-" replaced by "_" + ".exe".
  QString prepareDownloadPath(const QString& version) const;
  // Fails with "Installer file missing" or "Installer checksum mismatch (expected …, got …)"; an empty
  // expected value never matches.
  void verifySha256(const QString& filePath, const QString& expected) const;
  // 64 lower-case hexadecimal characters; fails with "Installer file missing".
  static QString fileSha256(const QString& filePath);

  // Checks the file and its signature, starts the relaunch script (when LOCALAPPDATA is set) and the
  // installer, waits 600 ms and ends the program with code 0. Fails before anything starts when the file
  // is missing, its signature is refused or the script cannot start.
  QCoro::Task<> runSilentInstallerAndExit(QString filePath);

  // The relaunch script's fixed text.
  static QString relaunchScript();
  // The PowerShell program: WINDIR (else "C:\Windows") + "\System32\WindowsPowerShell\v1.0\powershell.exe".
  QString powerShellPath() const;

private:
  void scheduleRelaunchFallback();
  QString env(const QString& name) const;

  std::shared_ptr<ProcessLauncher> launcher_;
  std::shared_ptr<CodeSignatureVerifier> signatures_;
  std::function<void(int)> exitProgram_;
  std::function<QString(const QString&)> environment_;
};

}  // namespace orvo
