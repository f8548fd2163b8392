/*
 * Builds the installer's download path, checks a file's SHA-256 and starts the installer before
 * ending the program. The checksum is a separate call: runSilentInstallerAndExit tests only that
 * the file exists and what the signature verifier says of it. That run starts a PowerShell watcher
 * first and the installer second, then pauses and exits. The watcher finds the installer by name,
 * so the file name prefix and the script's patterns must change together.
 */
#include "core/services/desktop_update_installer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/async/delay.h"
#include "platform/system/app_directories.h"
#include "platform/system/code_signature_verifier.h"
#include "platform/system/process_launcher.h"

namespace orvo {

namespace {

// Each refused character becomes one underscore, so a path separator cannot carry the file out of
// the temporary folder: "2.1/../x" becomes "2.1_.._x".
QString safeVersion(const QString& version) {
  QString out;
  out.reserve(version.size());
  for (const QChar ch : version) {
    const ushort u = ch.unicode();
    const bool keep = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '.' ||
                      u == '_' || u == '-';
    out += keep ? ch : QLatin1Char('_');
  }
  return out;
}

}  // namespace

// Both pointers must be non-null, as the run dereferences them directly.
DesktopUpdateInstaller::DesktopUpdateInstaller(std::shared_ptr<ProcessLauncher> launcher,
                                               std::shared_ptr<CodeSignatureVerifier> signatures,
                                               std::function<void(int)> exitProgram,
                                               std::function<QString(const QString&)> environment)
    : launcher_(std::move(launcher)),
      signatures_(std::move(signatures)),
      exitProgram_(exitProgram ? std::move(exitProgram) : [](int code) { QCoreApplication::exit(code); }),
      environment_(environment ? std::move(environment)
                               : [](const QString& name) { return qEnvironmentVariable(name.toUtf8().constData()); }) {}

QString DesktopUpdateInstaller::env(const QString& name) const { return environment_(name); }

QString DesktopUpdateInstaller::prepareDownloadPath(const QString& version) const {
  return QDir(AppDirectories::current().tempDir())
      .filePath(QStringLiteral("OrvoPos-Setup-") + safeVersion(version) + QStringLiteral(".exe"));
}

QString DesktopUpdateInstaller::fileSha256(const QString& filePath) {
  QFile file(filePath);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
    throw DesktopUpdateInstallerError(QStringLiteral("Installer file missing"));
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return QString::fromLatin1(hash.result().toHex());
}

void DesktopUpdateInstaller::verifySha256(const QString& filePath, const QString& expected) const {
  // fileSha256 yields lower-case hex, so an expected value in capitals or with spaces around it
  // still matches after this.
  const QString wanted = expected.trimmed().toLower();
  // Hashing comes before the test for an empty expected value, so a missing file is reported as
  // missing and not as a mismatch.
  const QString actual = fileSha256(filePath);
  if (wanted.isEmpty() || wanted != actual) {
    throw DesktopUpdateInstallerError(
        QStringLiteral("Installer checksum mismatch (expected %1, got %2)").arg(wanted, actual));
  }
}

// The script starts before the installer, so an absent installer means "finished" only once $seen
// is set; without that flag the first pass would end the loop. The variable name must equal
// kRelaunchPathVariable, and 'pos' must match the program name in scheduleRelaunchFallback.
QString DesktopUpdateInstaller::relaunchScript() {
  // Waits (at most 8 minutes) for the installer to appear and go away, then starts the installed program
  // unless it already runs. The program's path comes from the environment.
  return QStringLiteral(
      "$ErrorActionPreference = 'SilentlyContinue'\n"
      "$exe = $env:ORVOPOS_RELAUNCH_EXE\n"
      "$deadline = (Get-Date).AddMinutes(8)\n"
      "$seen = $false\n"
      "while ((Get-Date) -lt $deadline) {\n"
      "  $setup = Get-Process | Where-Object { $_.ProcessName -like 'OrvoPos-Setup*' -or $_.Path -like '*OrvoPos-Setup*' }\n"
      "  if ($setup) { $seen = $true } elseif ($seen) { break }\n"
      "  Start-Sleep -Seconds 1\n"
      "}\n"
      "Start-Sleep -Seconds 3\n"
      "if (-not (Get-Process -Name 'pos') -and $exe -and (Test-Path -LiteralPath $exe)) { Start-Process -FilePath $exe }\n");
}

QString DesktopUpdateInstaller::powerShellPath() const {
  QString windows = env(QStringLiteral("WINDIR")).trimmed();
  if (windows.isEmpty()) windows = QStringLiteral("C:\\Windows");
  return windows + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
}

void DesktopUpdateInstaller::scheduleRelaunchFallback() {
  const QString localAppData = env(QStringLiteral("LOCALAPPDATA")).trimmed();
  // Without this folder the program's path is unknown; the installation then goes on without the
  // fallback.
  if (localAppData.isEmpty()) return;
  const QString program = QDir::toNativeSeparators(
      QDir(localAppData).filePath(QStringLiteral("Programs/OrvoPos/pos.exe")));
  DetachedStart start;
  start.program = powerShellPath();
  // -Command must stay last, because PowerShell takes everything after it as command text.
  start.arguments = {QStringLiteral("-NoProfile"),   QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                     QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),           QStringLiteral("-Command"),
                     relaunchScript()};
  start.environment.insert(kRelaunchPathVariable, program);
  launcher_->startDetached(start);
}

QCoro::Task<> DesktopUpdateInstaller::runSilentInstallerAndExit(QString filePath) {
  if (!QFileInfo::exists(filePath)) throw DesktopUpdateInstallerError(QStringLiteral("Installer file missing"));
  // A value is the reason for refusing the file; no value lets the run go on.
  if (const std::optional<QString> refused = signatures_->refusal(filePath)) {
    throw DesktopUpdateInstallerError(*refused);
  }
  scheduleRelaunchFallback();
  DetachedStart installer;
  installer.program = QDir::toNativeSeparators(QFileInfo(filePath).absoluteFilePath());
  installer.arguments = kSilentArguments;
  installer.workingDirectory = QFileInfo(filePath).absolutePath();
  launcher_->startDetached(installer);
  // The event loop keeps running during this wait, so this object must outlive it: exitProgram_ is
  // read afterwards.
  co_await delay(std::chrono::milliseconds(600));
  exitProgram_(0);
}

}  // namespace orvo
