// The saved printers at start and when the settings are saved, through the program's own providers.
#include <gtest/gtest.h>

#include "core/printing/printer_facade.h"
#include "core/providers/local_settings_bootstrap.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/settings/printers/printer_settings_store.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/prefs/preference_store.h"
#include "support/qcoro_test.h"
#include "support/shell_container.h"

namespace orvo {
namespace {

using test::runTask;

// Keeps the printers' order, so a comparison of the ids also checks the order in which they were
// saved.
QStringList startUpIdsOf(const QList<SavedPrinterDevice>& printers) {
  QStringList ids;
  for (const SavedPrinterDevice& printer : printers) ids << printer.id;
  return ids;
}

// Starts from the built-in settings and rewrites the job list in a copy. Only the receipt job is
// enabled and given the queue; the other jobs keep their built-in values.
AppSettings withReceiptQueue(const QString& queue) {
  AppSettings settings = AppSettings::builtIn();
  QList<PrintJobSetting> jobs = settings.printJobs;
  for (PrintJobSetting& job : jobs) {
    if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job = job.copyWith({.enabled = true, .printerName = queue});
  }
  return settings.copyWith({.printJobs = jobs});
}

class PrinterStartUpTest : public ::testing::Test {
protected:
  // Runs the real bootstrap, but with a font warm-up that finishes at once.
  ProviderContainer& start() {
    return shell_.start({localSettingsBootstrapProvider.overrideWith([](Ref& ref) {
      return runLocalSettingsBootstrap(ref, {.warmUpFonts = [] { return noFonts(); }});
    })});
  }
  static QCoro::Task<void> noFonts() { co_return; }
  // Looks the facade up in the current container on each call, so after a stop and a new start it
  // belongs to the new container. Don't keep the reference across shell_.stop().
  PrinterFacade& facade() { return *shell_.container().read(printerFacadeProvider); }

  test::ShellContainer shell_;
};

TEST_F(PrinterStartUpTest, TheBootstrapImportsOlderPrintersOnceAndAddsTheReceiptQueue) {
  // Must be written before the bootstrap runs, because the import reads this preference.
  shell_.prefs()->setString(QString::fromLatin1(PrinterSettingsStore::kLegacyInvoicePrintersPref),
                            QStringLiteral(R"([{"id": "old", "kind": "TCP", "host": "10.0.0.8"}])"));
  auto& first = start();
  runTask(first.read(appSettingsRepositoryProvider)->save(withReceiptQueue(QStringLiteral("EPSON TM-T20"))));
  EXPECT_TRUE(runTask(first.future(localSettingsBootstrapProvider)));
  ASSERT_EQ(startUpIdsOf(facade().invoicePrinters()).size(), 2);
  EXPECT_EQ(facade().invoicePrinters().first().id, QStringLiteral("old"));
  EXPECT_EQ(facade().invoicePrinters().last().queueName, QStringLiteral("EPSON TM-T20"));

  // Every printer removed; the next start brings none of them back.
  runTask(facade().saveInvoicePrinters({}));
  // The settings have to be reset as well: a receipt job still naming the queue would register it
  // again at the next start.
  runTask(shell_.container().notifier(appSettingsProvider).save(AppSettings::builtIn()));
  shell_.stop();
  auto& next = start();
  EXPECT_TRUE(runTask(next.future(localSettingsBootstrapProvider)));
  EXPECT_TRUE(facade().invoicePrinters().isEmpty());
}

TEST_F(PrinterStartUpTest, SavingTheSettingsRegistersTheQueuesOfTheirJobs) {
  start();
  runTask(shell_.container().notifier(appSettingsProvider).save(withReceiptQueue(QStringLiteral("Front Counter"))));
  // The whole id is compared, so the same queue name has to give the same id in every run.
  EXPECT_EQ(startUpIdsOf(facade().invoicePrinters()), (QStringList{QStringLiteral("job_invoice_13086539473425661340")}));
}

}  // namespace
}  // namespace orvo
