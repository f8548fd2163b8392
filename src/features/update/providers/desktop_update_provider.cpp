/*
 * Takes a desktop update from the check to the start of the installer: it fetches the latest
 * release, compares versions, downloads the file, verifies its SHA-256 and runs it.
 * DesktopUpdateNotifier keeps the progress in one DesktopUpdateState whose phase decides which
 * step may start; installing needs readyToInstall and the path that the download left. The steps
 * are coroutines, so after a wait they ask ref.mounted() before they set the state again. Failures
 * end up as text in that state for the banner.
 */
#include "features/update/providers/desktop_update_provider.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/models/api_exception.h"
#include "core/providers/app_providers.h"
#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/desktop_update_api.h"
#include "core/services/desktop_update_installer.h"
#include "platform/async/delay.h"
#include "platform/async/spawn.h"
#include "platform/net/http_error.h"
#include "platform/system/code_signature_verifier.h"
#include "platform/system/system_process_launcher.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcUpdate, "orvo.update")

std::vector<qint64> versionParts(const QString& text) {
  // Turns a version into numbers: "v1.10.0-beta+5" loses its "v" and splits into 1, 10, 0, beta,
  // 5, which gives 1, 10, 0, 0, 5. The result holds at least one number, even for empty text.
  QString t = text.trimmed().toLower();
  if (t.startsWith(QLatin1Char('v'))) t.remove(0, 1);
  if (t.isEmpty()) return {0};
  // The hyphen stands last in the brackets so that it counts as itself and not as a range.
  static const QRegularExpression separators(QStringLiteral("[.+_-]"));
  std::vector<qint64> out;
  for (const QString& piece : t.split(separators, Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    // A piece that is no number, or is too large for 64 bits, counts as 0.
    out.push_back(ok ? value : 0);
  }
  // Text made only of separators, such as "--", leaves no pieces.
  if (out.empty()) out.push_back(0);
  return out;
}

// The text of a failure as the banner's owner keeps it.
QString failureText(const std::exception_ptr& error) {
  // Rethrowing is how the type behind an exception_ptr is found, so the pointer must not be null.
  // The handler for std::exception comes after the specific ones, since it would otherwise catch
  // any of them that derive from it. Anything else falls through to the fixed text.
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (const DesktopUpdateInstallerError& e) {
    return e.message();
  } catch (const net::HttpError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Update failed");
}

// True only for an HttpError of kind Cancel; every other exception is a real failure.
bool isCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const net::HttpError& e) {
    return e.kind() == net::HttpErrorKind::Cancel;
  } catch (...) {
  }
  return false;
}

}  // namespace

// Returns -1, 0 or 1 from the first part that differs. Parts compare as numbers, so 1.10.0 is
// above 1.9.3, and missing parts count as 0, so 1.2 equals 1.2.0.
int compareSemver(const QString& a, const QString& b) {
  const std::vector<qint64> left = versionParts(a);
  const std::vector<qint64> right = versionParts(b);
  const std::size_t n = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    const qint64 x = i < left.size() ? left[i] : 0;
    const qint64 y = i < right.size() ? right[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The two flags are worked out separately. Running 1.4.0 with 1.5.0 on offer and a minimum of
// 1.4.2 sets both; an empty version or a missing minimum leaves its own flag false.
DesktopUpdateAvailability evaluateDesktopUpdate(const QString& runningVersion, const DesktopUpdateInfo& info) {
  const QString running = runningVersion.trimmed();
  const QString version = info.version.trimmed();
  DesktopUpdateAvailability out;
  out.info = info;
  out.updateAvailable = !version.isEmpty() && compareSemver(version, running) > 0;
  const QString minimum = info.minVersion.value_or(QString()).trimmed();
  out.belowMinimumVersion = !minimum.isEmpty() && compareSemver(running, minimum) < 0;
  return out;
}

// An unset field means "keep", so emptying an optional needs a clear flag of its own. The clear
// flags are applied last and win over a value given in the same change.
DesktopUpdateState DesktopUpdateState::copyWith(const DesktopUpdateStateChanges& c) const {
  DesktopUpdateState next = *this;
  if (c.phase) next.phase = *c.phase;
  if (c.availability) next.availability = c.availability;
  if (c.downloadProgress) next.downloadProgress = *c.downloadProgress;
  if (c.errorMessage) next.errorMessage = c.errorMessage;
  if (c.checkedManually) next.checkedManually = *c.checkedManually;
  if (c.localInstallerPath) next.localInstallerPath = c.localInstallerPath;
  if (c.clearAvailability) next.availability.reset();
  if (c.clearError) next.errorMessage.reset();
  if (c.clearInstallerPath) next.localInstallerPath.reset();
  return next;
}

bool DesktopUpdateState::showBanner() const {
  switch (phase) {
    case DesktopUpdatePhase::available:
    case DesktopUpdatePhase::downloading:
    case DesktopUpdatePhase::readyToInstall:
    case DesktopUpdatePhase::installing:
      return true;
    case DesktopUpdatePhase::error:
      // A failed automatic check stays silent unless an earlier one left an availability behind; a
      // check the user asked for always shows its result.
      return availability.has_value() || checkedManually;
    case DesktopUpdatePhase::upToDate:
    case DesktopUpdatePhase::checking:
      return checkedManually;
    case DesktopUpdatePhase::idle:
      return false;
  }
  return false;
}

namespace providers {

std::shared_ptr<DesktopUpdateApi> buildDesktopUpdateApi(Ref& ref) {
  // The update API shares the HTTP client of apiClientProvider instead of opening its own.
  return std::make_shared<DesktopUpdateApi>(ref.watch(apiClientProvider)->http());
}

std::shared_ptr<ProcessLauncher> buildProcessLauncher(Ref&) { return std::make_shared<SystemProcessLauncher>(); }

std::shared_ptr<CodeSignatureVerifier> buildCodeSignatureVerifier(Ref&) {
  return std::make_shared<SystemCodeSignatureVerifier>();
}

std::shared_ptr<DesktopUpdateInstaller> buildDesktopUpdateInstaller(Ref& ref) {
  return std::make_shared<DesktopUpdateInstaller>(ref.watch(processLauncherProvider),
                                                  ref.watch(codeSignatureVerifierProvider));
}

}  // namespace providers

// The progress callback of a download holds `this`, so a running download is cancelled before the
// notifier goes away.
DesktopUpdateNotifier::~DesktopUpdateNotifier() {
  if (download_) download_->cancel();
}

// Starts with the default state and triggers no check; that takes a call to checkForUpdate.
DesktopUpdateState DesktopUpdateNotifier::build(Ref&) { return {}; }

// An automatic check runs only from idle, upToDate or error, so it cannot throw away an offered or
// downloaded update. A forced one is refused only during a download or an install; from
// readyToInstall a successful check drops the installer path, and the file has to be downloaded
// again.
QCoro::Task<> DesktopUpdateNotifier::checkForUpdate(bool force) {
  const DesktopUpdateState current = state();
  const DesktopUpdatePhase phase = current.phase;
  const bool busy = phase == DesktopUpdatePhase::downloading || phase == DesktopUpdatePhase::installing;
  if (force ? busy
            : !(phase == DesktopUpdatePhase::idle || phase == DesktopUpdatePhase::upToDate ||
                phase == DesktopUpdatePhase::error)) {
    co_return;
  }
  DesktopUpdateStateChanges checking{.phase = DesktopUpdatePhase::checking, .clearError = true};
  if (force) checking.checkedManually = true;
  setState(state().copyWith(checking));
  // This copy lives in the coroutine, so mounted() can be asked after a wait without touching the
  // notifier, which may be gone.
  Ref ref = this->ref();
  try {
    const QString running = ref.read(appVersionInfoProvider).version.trimmed();
    std::shared_ptr<DesktopUpdateApi> api = ref.read(desktopUpdateApiProvider);
    auto fetching = api->fetchLatest();
    const std::optional<DesktopUpdateInfo> info = co_await std::move(fetching);
    if (!ref.mounted()) co_return;
    // No release from the API counts as up to date, and anything left from an earlier check is
    // cleared.
    if (!info) {
      setState(state().copyWith({.phase = DesktopUpdatePhase::upToDate,
                                 .clearAvailability = true,
                                 .clearError = true,
                                 .clearInstallerPath = true}));
      co_return;
    }
    const DesktopUpdateAvailability availability = evaluateDesktopUpdate(running, *info);
    // Being below the minimum is enough to offer the update, even if the offered version is not
    // newer than the running one.
    const bool wanted = availability.updateAvailable || availability.belowMinimumVersion;
    setState(state().copyWith({.phase = wanted ? DesktopUpdatePhase::available : DesktopUpdatePhase::upToDate,
                               .availability = availability,
                               .clearError = true,
                               .clearInstallerPath = true}));
  } catch (...) {
    const QString text = failureText(std::current_exception());
    qCInfo(lcUpdate) << "[update] check failed";
    if (!ref.mounted()) co_return;
    setState(state().copyWith({.phase = DesktopUpdatePhase::error, .errorMessage = text}));
  }
}

// For callers that cannot await: the forced check is handed to spawn as a task of its own.
void DesktopUpdateNotifier::checkForUpdateManually() { spawn(ref(), [&] { return checkForUpdate(true); },
                                                             "update.check"); }

// Needs an availability that is worth installing. The error phase is not excluded, so a failed
// download can be started again.
QCoro::Task<> DesktopUpdateNotifier::downloadUpdate() {
  const DesktopUpdateState current = state();
  if (!current.availability ||
      !(current.availability->updateAvailable || current.availability->belowMinimumVersion) ||
      current.phase == DesktopUpdatePhase::downloading || current.phase == DesktopUpdatePhase::installing) {
    co_return;
  }
  const DesktopUpdateInfo info = current.availability->info;
  setState(current.copyWith({.phase = DesktopUpdatePhase::downloading,
                             .downloadProgress = 0.0,
                             .clearError = true,
                             .clearInstallerPath = true}));
  // The earlier download is cancelled before its token is replaced. The new token is kept in the
  // member so that a later download or the destructor can stop this one.
  if (download_) download_->cancel();
  net::CancelToken token;
  download_ = token;
  Ref ref = this->ref();
  try {
    std::shared_ptr<DesktopUpdateInstaller> installer = ref.read(desktopUpdateInstallerProvider);
    std::shared_ptr<DesktopUpdateApi> api = ref.read(desktopUpdateApiProvider);
    const QString path = installer->prepareDownloadPath(info.version);
    const auto progress = [this](double fraction) {
      // A report that arrives after the phase has moved on is dropped, so it cannot change the
      // progress of a finished or failed download.
      if (state().phase == DesktopUpdatePhase::downloading) {
        setState(state().copyWith({.downloadProgress = fraction}));
      }
    };
    auto downloading = api->downloadInstaller(token, info.downloadUrl, progress, path);
    co_await std::move(downloading);
    if (!ref.mounted()) co_return;
    // Must come before readyToInstall, because installUpdate starts the saved path without hashing
    // it again. No result is read here, so a mismatch has to arrive as an exception.
    installer->verifySha256(path, info.sha256);
    setState(state().copyWith({.phase = DesktopUpdatePhase::readyToInstall,
                               .downloadProgress = 1.0,
                               .localInstallerPath = path,
                               .clearError = true}));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // A cancelled download changes nothing (a newer one, or the end of the run, took over).
    if (isCancellation(error) || !ref.mounted()) co_return;
    // The availability is kept, so the banner stays visible and the download can be repeated; only
    // the path is dropped.
    setState(state().copyWith(
        {.phase = DesktopUpdatePhase::error, .errorMessage = failureText(error), .clearInstallerPath = true}));
  }
}

// Moving to installing before the first wait turns away a second call, as well as checks and
// downloads. On success nothing here sets the phase back.
QCoro::Task<> DesktopUpdateNotifier::installUpdate() {
  const DesktopUpdateState current = state();
  if (current.phase != DesktopUpdatePhase::readyToInstall || !current.localInstallerPath ||
      current.localInstallerPath->isEmpty()) {
    co_return;
  }
  const QString path = *current.localInstallerPath;
  setState(current.copyWith({.phase = DesktopUpdatePhase::installing, .clearError = true}));
  Ref ref = this->ref();
  try {
    // Time for the lock over the window to be drawn.
    co_await delay(std::chrono::milliseconds(80));
    std::shared_ptr<DesktopUpdateInstaller> installer = ref.read(desktopUpdateInstallerProvider);
    auto running = installer->runSilentInstallerAndExit(path);
    co_await std::move(running);
  } catch (...) {
    if (!ref.mounted()) co_return;
    // Goes back to readyToInstall and not to error: the path is still set, so the install can be
    // tried again without a new download while the message tells what failed.
    setState(state().copyWith(
        {.phase = DesktopUpdatePhase::readyToInstall, .errorMessage = failureText(std::current_exception())}));
  }
}

const Provider<std::shared_ptr<DesktopUpdateApi>> desktopUpdateApiProvider{
    providers::buildDesktopUpdateApi, {.name = QStringLiteral("desktopUpdateApiProvider")}};
const Provider<std::shared_ptr<ProcessLauncher>> processLauncherProvider{
    providers::buildProcessLauncher, {.name = QStringLiteral("processLauncherProvider")}};
const Provider<std::shared_ptr<CodeSignatureVerifier>> codeSignatureVerifierProvider{
    providers::buildCodeSignatureVerifier, {.name = QStringLiteral("codeSignatureVerifierProvider")}};
const Provider<std::shared_ptr<DesktopUpdateInstaller>> desktopUpdateInstallerProvider{
    providers::buildDesktopUpdateInstaller, {.name = QStringLiteral("desktopUpdateInstallerProvider")}};
// Takes no builder function, unlike the providers above: the notifier supplies its first state
// through build().
const NotifierProvider<DesktopUpdateNotifier> desktopUpdateProvider{
    {.name = QStringLiteral("desktopUpdateProvider")}};

}  // namespace orvo
