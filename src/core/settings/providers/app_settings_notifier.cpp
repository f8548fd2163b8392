#include "core/settings/providers/app_settings_notifier.h"

#include <QLoggingCategory>

#include <exception>

#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/services/session_storage.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSettingsNotifier, "orvo.settings")

}  // namespace

AppSettings AppSettingsNotifier::build(Ref& ref) { return ref.read(appSettingsRepositoryProvider)->load(); }

QCoro::Task<bool> AppSettingsNotifier::save(AppSettings settings) {
  // The notifier can go while the record is written (the program ends, the provider is rebuilt): after each
  // wait only `r` says whether `this` still exists; the record stays written either way.
  Ref r = ref();
  const QString previousEnvironment = state().apiEnvironment;
  const std::shared_ptr<AppSettingsRepository> repository = r.read(appSettingsRepositoryProvider);
  const bool databaseCopyWritten = co_await repository->save(settings);
  if (!r.mounted()) co_return databaseCopyWritten;

  try {
    const std::shared_ptr<PrinterFacade> printers = r.read(printerFacadeProvider);
    co_await printers->syncJobsToDevices(settings.printJobs);
  } catch (const std::exception& e) {
    qCWarning(lcSettingsNotifier) << "print queues not synced:" << e.what();
  } catch (...) {
    qCWarning(lcSettingsNotifier) << "print queues not synced";
  }
  if (!r.mounted()) co_return databaseCopyWritten;

  const bool environmentChanged = previousEnvironment != settings.apiEnvironment;
  setState(std::move(settings));

  if (environmentChanged) {
    std::exception_ptr signOutFailure;
    try {
      r.read(sessionStorageProvider)->clear();
    } catch (...) {
      signOutFailure = std::current_exception();
    }
    // Rebuilt even when the session could not be cleared: the client must follow the new environment, and
    // the signed-in state, which watches the client, is read again with it.
    r.invalidate(apiClientProvider);
    if (signOutFailure) std::rethrow_exception(signOutFailure);
  }
  co_return databaseCopyWritten;
}

QCoro::Task<void> AppSettingsNotifier::reset() {
  Ref r = ref();
  const std::shared_ptr<AppSettingsRepository> repository = r.read(appSettingsRepositoryProvider);
  AppSettings stored = co_await repository->loadAsync();
  if (r.mounted()) setState(std::move(stored));
}

const NotifierProvider<AppSettingsNotifier> appSettingsProvider{{.name = QStringLiteral("appSettingsProvider")}};

}  // namespace orvo
