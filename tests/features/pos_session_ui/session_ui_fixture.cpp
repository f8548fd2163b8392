/*
 * Prepares the till the session dialog tests run on, then offers steps that bring it into a wanted
 * state. SetUp starts the fake printer, installs the provider overrides, signs in and opens the
 * window, in that order. The other methods work on the running container, through its notifiers,
 * storage and settings, so they are meant for after SetUp. The settings repositories share one
 * preferences store and one database, and the printer's port links SetUp to the receipt step.
 */
#include "session_ui_fixture.h"

#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/settings_kv_repository.h"
#include "features/pos/dialogs/pos_dialog_providers.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/session_ui/pos_session_dialog_actions.h"
#include "features/pos/session_ui/pos_session_ui_dialogs.h"
#include "core/settings/printers/printer_settings_store.h"
#include "core/settings/models/print_job_setting.h"
#include "integration/test_printers.h"
#include "support/qcoro_test.h"

namespace orvo::test {

void SessionUiFixture::SetUp() {
  SellingUiFixture::SetUp();
  ASSERT_NE(printer_.start(), 0);
  extraOverrides_ = {
      // The program's session dialogs: the checkout dialogs' split payment and the passcode pad.
      posSessionDialogsProvider.overrideWithValue(
          std::make_shared<PosSessionDialogsWithSplit>(std::make_shared<PosSessionUiDialogs>())),
      posSessionActionsProvider.overrideWithValue(std::make_shared<PosSessionDialogActions>()),
      posSettingsPageProvider.overrideWithValue(settingsPage_),
      settingsKvRepositoryProvider.overrideWithValue(std::make_shared<SettingsKvRepository>(prefs_, settingsDb_.database())),
      printerSettingsStoreProvider.overrideWithValue(std::make_shared<PrinterSettingsStore>(prefs_, settingsDb_.database())),
  };
  // Comes after the overrides are assigned, so the sign-in and the window below work with them.
  restart();
  signIn();

  openWindow();
  // A fatal failure inside a called helper returns from that helper alone; this check stops SetUp
  // as well.
  if (HasFatalFailure()) return;
  ORVO_WAIT_TRUE(!container().read(posSessionProvider).isLoading);
}

void SessionUiFixture::requirePasscode() {
  requirePasscodeFor([](AppSettings& settings) {
    settings.passcodeRequireOpenSession = true;
    settings.passcodeRequireCloseSession = true;
    settings.passcodeRequireCashInOut = true;
  });
}

void SessionUiFixture::registerTerminal() {
  container().read(posOperationalStorageProvider)
      ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                    TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
  // The terminal went straight into storage, so the session state is loaded again to take it into
  // account.
  runTask(container().notifier(posSessionProvider).refresh());
}

// Answers 0 when the state holds no session id after the call, so a failed opening shows up as 0.
qint64 SessionUiFixture::openSessionDirectly(double openingCash) {
  runTask(container().notifier(posSessionProvider).openSession(std::nullopt, openingCash));
  return container().read(posSessionProvider).info.cashierSessionId.value_or(0);
}

void SessionUiFixture::useReceiptPrinter() {
  const std::shared_ptr<PrinterFacade> facade = container().read(printerFacadeProvider);
  runTask(facade->ensureLoaded());
  runTask(facade->saveInvoicePrinters({tcpPrinter(QStringLiteral("counter"), printer_.port())}));
  setSettings([](AppSettings& settings) {
    // Switches on the receipt job and leaves the other jobs as they are.
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = true;
    }
  });
}

}  // namespace orvo::test
