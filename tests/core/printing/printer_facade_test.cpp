#include <gtest/gtest.h>

#include <memory>

#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/utils/stable_hash.h"
#include "fake_printer/fake_thermal_printer.h"
#include "core/settings/printers/printer_settings_store.h"
#include "platform/async/fake_clock.h"
#include "platform/prefs/preference_store.h"
#include "platform/system/fake_print_queues.h"
#include "printing_test_helpers.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// The id doubles as the display name, so a test that needs another name, such as the one for queue
// names, has to set it afterwards.
SavedPrinterDevice tcpPrinter(const QString& id, const QString& host, int port) {
  SavedPrinterDevice device;
  device.id = id;
  device.kind = PrinterConnectionKind::tcp;
  device.displayName = id;
  device.host = host;
  device.port = port;
  return device;
}

// Keeps the list order, so a comparison also catches a printer that is present but in the wrong
// place.
QStringList idsOf(const QList<SavedPrinterDevice>& printers) {
  QStringList ids;
  for (const SavedPrinterDevice& printer : printers) ids << printer.id;
  return ids;
}

PrintJobSetting jobOf(const char* id, bool enabled, const QString& queue) {
  PrintJobSetting job;
  job.id = QString::fromLatin1(id);
  job.enabled = enabled;
  job.printerName = queue;
  return job;
}

// Members are built in the order they are declared: the store needs the database, and the facade
// needs the store, the queues and the clock. Moving facade_ above any of these would hand it an
// object that does not exist yet.
class PrinterFacadeTest : public ::testing::Test {
protected:
  void SetUp() override { printerPort_ = printer_.start(); }

  // The one queue name the fakes are given; a lookup of any other name, such as "Back Office", has
  // to fail.
  std::shared_ptr<FakePrintQueues> queues_ = std::make_shared<FakePrintQueues>(QStringList{QStringLiteral("Front Counter")});
  test::SettingsDatabaseFixture db_;
  std::shared_ptr<PrinterSettingsStore> store_ =
      std::make_shared<PrinterSettingsStore>(PreferenceStore::inMemory(), db_.database());
  FakeClock clock_{QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC)};
  PrinterFacade facade_{store_,
                        std::make_shared<PosReceiptTransport>(
                            std::make_shared<WindowsSpoolerService>(queues_),
                            std::make_shared<TcpPrinterClient>(TcpPrinterClient::Limits{400ms, 400ms, 400ms, 400ms})),
                        clock_};
  tools::FakeThermalPrinter printer_;
  quint16 printerPort_ = 0;
};

TEST_F(PrinterFacadeTest, KitchenTicketsFallBackToTheReceiptPrinters) {
  // "same" is later saved for the kitchen too, with another host, so the host tells which list an
  // answer came from.
  runTask(facade_.saveInvoicePrinters({tcpPrinter("r1", "10.0.0.1", 9100), tcpPrinter("same", "10.0.0.2", 9100)}));
  EXPECT_EQ(idsOf(facade_.resolveKitchenTargets()), (QStringList{"r1", "same"}));
  // One kitchen printer ends the whole fallback: "r1" gets no more kitchen tickets, while the
  // receipt targets stay as they were.
  runTask(facade_.saveKitchenPrinters({tcpPrinter("same", "10.0.0.3", 9100)}));
  EXPECT_EQ(idsOf(facade_.resolveKitchenTargets()), (QStringList{"same"}));
  EXPECT_EQ(idsOf(facade_.resolveInvoiceTargets()), (QStringList{"r1", "same"}));

  // The id is trimmed before the lookup, so the padded text still finds the printer.
  EXPECT_EQ(facade_.findDeviceById(QStringLiteral(" same "))->host, QStringLiteral("10.0.0.3"));  // kitchen first
  EXPECT_EQ(facade_.findDeviceById(QStringLiteral("r1"))->host, QStringLiteral("10.0.0.1"));
  EXPECT_FALSE(facade_.findDeviceById(QStringLiteral("  ")));
}

TEST_F(PrinterFacadeTest, ACheckedPrinterReplacesTheSamePrinterAndGoesLast) {
  // "old" already has the fake printer's address, so "new" is the same device under another id.
  runTask(facade_.saveInvoicePrinters({tcpPrinter("old", "127.0.0.1", printerPort_), tcpPrinter("b", "10.0.0.2", 9100)}));
  const PrinterConnectResult result = runTask(facade_.connectAndSave(tcpPrinter("new", "127.0.0.1", printerPort_), false));
  EXPECT_EQ(result, PrinterConnectResult::ok(QStringLiteral("Connected to 127.0.0.1:%1").arg(printerPort_)));
  // The match by address removes "old", and the new record is appended behind "b" because no entry
  // had its id.
  EXPECT_EQ(idsOf(facade_.invoicePrinters()), (QStringList{"b", "new"}));
  EXPECT_EQ(facade_.invoicePrinters().last().connectedAt, clock_.now());
  EXPECT_TRUE(facade_.kitchenPrinters().isEmpty());
}

TEST_F(PrinterFacadeTest, AnEditedPrinterReplacesItselfInPlace) {
  // The edit of "a" moves it to the fake printer's port: the old address must not stay beside it, or every
  // receipt would print twice.
  runTask(facade_.saveInvoicePrinters({tcpPrinter("a", "10.0.0.9", 9100), tcpPrinter("b", "10.0.0.2", 9100)}));
  // The id "a" is kept while the address changes, so the match by id decides the place and "a"
  // stays first.
  const PrinterConnectResult result = runTask(facade_.connectAndSave(tcpPrinter("a", "127.0.0.1", printerPort_), false));
  ASSERT_TRUE(result.success);
  EXPECT_EQ(idsOf(facade_.invoicePrinters()), (QStringList{"a", "b"}));
  EXPECT_EQ(facade_.invoicePrinters().first().host, QStringLiteral("127.0.0.1"));

  // The edit that lands on another printer's address keeps one printer there.
  runTask(facade_.saveInvoicePrinters({tcpPrinter("a", "127.0.0.1", printerPort_), tcpPrinter("b", "10.0.0.2", 9100)}));
  // The saved record matches "b" by id and "a" by address, so both old entries give way to a
  // single one.
  ASSERT_TRUE(runTask(facade_.connectAndSave(tcpPrinter("b", "127.0.0.1", printerPort_), false)).success);
  EXPECT_EQ(idsOf(facade_.invoicePrinters()), (QStringList{"b"}));
}

TEST_F(PrinterFacadeTest, AFailedCheckSavesNothing) {
  // A printer saved beforehand makes an untouched list differ from one that was emptied.
  runTask(facade_.saveKitchenPrinters({tcpPrinter("k", "10.0.0.5", 9100)}));
  const QList<SavedPrinterDevice> before = facade_.kitchenPrinters();
  SavedPrinterDevice unknownQueue;
  unknownQueue.id = QStringLiteral("q");
  unknownQueue.kind = PrinterConnectionKind::usb;
  unknownQueue.displayName = QStringLiteral("Back Office");
  // No queue name is set, so the message falls back to the display name.
  EXPECT_EQ(runTask(facade_.connectAndSave(unknownQueue, true)),
            PrinterConnectResult::failure(QStringLiteral("Printer \"Back Office\" was not found in Windows")));
  EXPECT_EQ(facade_.kitchenPrinters(), before);
}

TEST_F(PrinterFacadeTest, PrintJobsBecomeQueuePrintersOnce) {
  // Two of the four jobs may yield a printer: the third is disabled and the fourth has no queue.
  // The receipt job goes to the receipt list and the kitchen ticket to the kitchen list.
  const QList<PrintJobSetting> jobs = {
      jobOf(PrintJobSetting::kReceipt, true, QStringLiteral("Front Counter")),
      jobOf(PrintJobSetting::kKitchenTicket, true, QStringLiteral("Front Counter")),
      jobOf(PrintJobSetting::kLockedSale, false, QStringLiteral("Disabled Queue")),
      jobOf(PrintJobSetting::kServiceMessages, true, QString()),
  };
  runTask(facade_.syncJobsToDevices(jobs));
  // The second run has to recognise the entries of the first, or both lists would hold two
  // printers.
  runTask(facade_.syncJobsToDevices(jobs));
  ASSERT_EQ(facade_.invoicePrinters().size(), 1);
  ASSERT_EQ(facade_.kitchenPrinters().size(), 1);
  // The same id on every run and machine (FNV-1a of the name), never a per-process hash.
  EXPECT_EQ(facade_.invoicePrinters().first().id, QStringLiteral("job_invoice_13086539473425661340"));
  // Both ids end in the same number because both jobs name the same queue; the prefix keeps the
  // roles apart.
  EXPECT_EQ(facade_.kitchenPrinters().first().id, QStringLiteral("job_kitchen_13086539473425661340"));
  const SavedPrinterDevice added = facade_.invoicePrinters().first();
  EXPECT_EQ(added.kind, PrinterConnectionKind::usb);
  EXPECT_EQ(added.queueName, QStringLiteral("Front Counter"));
  EXPECT_EQ(added.paperWidth, ThermalPaperWidth::mm80);
  EXPECT_EQ(added.connectedAt, clock_.now());
}

TEST_F(PrinterFacadeTest, AQueueSavedUnderEitherNameIsNotAddedAgain) {
  SavedPrinterDevice byQueue;
  byQueue.id = QStringLiteral("a");
  byQueue.kind = PrinterConnectionKind::usb;
  byQueue.displayName = QStringLiteral("Counter printer");
  byQueue.queueName = QStringLiteral("Front Counter");
  // A TCP printer without a queue name, so its display name is all that can match.
  SavedPrinterDevice byName = tcpPrinter("b", "10.0.0.2", 9100);
  byName.displayName = QStringLiteral("Kitchen Line");
  runTask(facade_.saveInvoicePrinters({byQueue, byName}));
  // Trimmed, this equals the queue name of "a", although its display name is different.
  runTask(facade_.upsertQueueIfMissing(QStringLiteral(" Front Counter "), false));
  runTask(facade_.upsertQueueIfMissing(QStringLiteral("Kitchen Line"), false));
  runTask(facade_.upsertQueueIfMissing(QStringLiteral("kitchen line"), false));  // names match exactly
  // The first two calls add nothing; the lower-case name becomes a third printer whose id is
  // hashed from that exact spelling.
  EXPECT_EQ(idsOf(facade_.invoicePrinters()), (QStringList{"a", "b", "job_invoice_" + QString::number(stableHash(
                                                                                        QStringLiteral("kitchen line")))}));
}

TEST_F(PrinterFacadeTest, RemovingByIdKeepsTheOtherRole) {
  runTask(facade_.saveInvoicePrinters({tcpPrinter("x", "10.0.0.1", 9100), tcpPrinter("y", "10.0.0.2", 9100)}));
  // "kx" shares the address of "x" but not its id, so it must survive the removal of "x".
  runTask(facade_.saveKitchenPrinters({tcpPrinter("kx", "10.0.0.1", 9100)}));
  runTask(facade_.removePrinter(false, QStringLiteral("x")));
  // There is no "y" among the kitchen printers, so this call changes nothing, and the receipt
  // printer "y" stays.
  runTask(facade_.removePrinter(true, QStringLiteral("y")));
  EXPECT_EQ(idsOf(facade_.invoicePrinters()), (QStringList{"y"}));
  EXPECT_EQ(idsOf(facade_.kitchenPrinters()), (QStringList{"kx"}));
}

}  // namespace
}  // namespace orvo
