#pragma once

// The desktop update workflow: once a user is signed in the program asks the back end for the newest
// desktop version; the user may download its installer (with progress, its SHA-256 checked) and then
// start it, which ends the program. The state drives the update banner of the side menus and the lock
// that covers the window while the installer starts.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/desktop_update_info.h"
#include "platform/net/cancel_token.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class CodeSignatureVerifier;
class DesktopUpdateApi;
class DesktopUpdateInstaller;
class ProcessLauncher;

enum class DesktopUpdatePhase { idle, checking, upToDate, available, downloading, readyToInstall, installing, error };

// -1, 0 or 1. Each text: lower case, trimmed, one leading "v" dropped; empty gives [0]; split at ".",
// "+", "_" and "-", empty pieces dropped, each piece a whole number (0 when it is not one); a missing
// position counts as 0.
int compareSemver(const QString& a, const QString& b);

struct DesktopUpdateAvailability {
  DesktopUpdateInfo info;
  bool updateAvailable = false;      // the manifest's version is newer than the running one
  bool belowMinimumVersion = false;  // the running version is older than the manifest's minimum

  bool operator==(const DesktopUpdateAvailability&) const = default;
};

DesktopUpdateAvailability evaluateDesktopUpdate(const QString& runningVersion, const DesktopUpdateInfo& info);

struct DesktopUpdateStateChanges {
  std::optional<DesktopUpdatePhase> phase{};
  std::optional<DesktopUpdateAvailability> availability{};
  std::optional<double> downloadProgress{};
  std::optional<QString> errorMessage{};
  std::optional<bool> checkedManually{};
  std::optional<QString> localInstallerPath{};
  bool clearAvailability = false;
  bool clearError = false;
  bool clearInstallerPath = false;
};

struct DesktopUpdateState {
  DesktopUpdatePhase phase = DesktopUpdatePhase::idle;
  std::optional<DesktopUpdateAvailability> availability;
  double downloadProgress = 0.0;
  std::optional<QString> errorMessage;
  bool checkedManually = false;
  std::optional<QString> localInstallerPath;

  DesktopUpdateState copyWith(const DesktopUpdateStateChanges& changes) const;
  // Whether the update banner shows (see the banner).
  bool showBanner() const;

  bool operator==(const DesktopUpdateState&) const = default;
};

class DesktopUpdateNotifier : public Notifier<DesktopUpdateState> {
public:
  ~DesktopUpdateNotifier() override;

  DesktopUpdateState build(Ref& ref) override;

  // Without force only from idle, upToDate or error; with force from anything but downloading and
  // installing. Ends in upToDate, available or error; never throws.
  QCoro::Task<> checkForUpdate(bool force = false);
  // A forced check; callers do not wait.
  void checkForUpdateManually();
  // From an availability that is newer or below the minimum, not while downloading or installing.
  QCoro::Task<> downloadUpdate();
  // Only from readyToInstall with an installer path; on failure back to readyToInstall with the error.
  QCoro::Task<> installUpdate();

private:
  std::optional<net::CancelToken> download_;
};

namespace providers {
std::shared_ptr<DesktopUpdateApi> buildDesktopUpdateApi(Ref& ref);
std::shared_ptr<DesktopUpdateInstaller> buildDesktopUpdateInstaller(Ref& ref);
}  // namespace providers

// The manifest client over the API client (rebuilt after a change of environment).
extern const Provider<std::shared_ptr<DesktopUpdateApi>> desktopUpdateApiProvider;

namespace providers {
std::shared_ptr<ProcessLauncher> buildProcessLauncher(Ref& ref);
std::shared_ptr<CodeSignatureVerifier> buildCodeSignatureVerifier(Ref& ref);
}  // namespace providers

// What starts programs and what checks an installer's signature: the platform's (tests override them).
extern const Provider<std::shared_ptr<ProcessLauncher>> processLauncherProvider;
extern const Provider<std::shared_ptr<CodeSignatureVerifier>> codeSignatureVerifierProvider;

// A new installer over the launcher and the signature check.
extern const Provider<std::shared_ptr<DesktopUpdateInstaller>> desktopUpdateInstallerProvider;

// The workflow; lives for the whole run.
extern const NotifierProvider<DesktopUpdateNotifier> desktopUpdateProvider;

}  // namespace orvo
