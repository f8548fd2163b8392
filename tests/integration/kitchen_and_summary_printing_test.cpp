// Kitchen tickets, the drawer pulse and the two summaries through the print service the program uses, to
// fake network printers on 127.0.0.1 and to recorded Windows queues, with the daily report read from the
// local back end.
#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QTcpServer>

#include <chrono>
#include <memory>

#include "api_fixture.h"
#include "core/models/api_exception.h"
#include "core/repositories/kitchen_snapshot.h"
#include "core/models/pos_category.h"
#include "core/printing/category_kot_routing.h"
#include "core/printing/esc_pos_tagged_text.h"
#include "core/printing/kitchen_slip_esc_pos_encoder.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/last_kitchen_slip_storage.h"
#include "core/printing/service/pos_print_service.h"
#include "core/printing/session_summary_receipt.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/global_providers.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/services/reports_api.h"
#include "fake_printer/fake_thermal_printer.h"
#include "core/settings/models/app_settings.h"
#include "core/settings/printers/printer_settings_store.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/reactive/provider_container.h"
#include "platform/system/fake_print_queues.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "test_printers.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using tools::FakeThermalPrinter;

// Prints kitchen tickets, drawer pulses and summaries through the real print service, with the
// provider container wired to test preferences, a test database, recorded Windows queues and a TCP
// client with short time limits. A test saves its printers through the facade, calls the service,
// and compares both the PrintResult and what the devices received. Network jobs arrive on their
// own time and have to be awaited, whereas queue jobs are read directly after the call. Daily
// reports and the dashboard come from the local back end through ReportsApi, which needs a
// signed-in branch.
const QString kDocumentQueue = QStringLiteral("Back Office PDF");
const QString kRawQueue = QStringLiteral("Counter Queue");

// The settings record without the settings database; tests set its print jobs.
class PlainSettings : public AppSettingsNotifier {
public:
  AppSettings build(Ref&) override { return AppSettings{}; }
};

// The name doubles as product id and line id, which is enough here because routing goes by the
// category.
CartLine lineOf(const QString& name, const QString& categoryId) {
  Product product;
  product.id = name;
  product.name = name;
  product.categoryId = categoryId;
  return CartLine{.id = name, .product = product};
}

// The printer id is stored exactly as given, so a test can spell it differently from the saved
// printer's id.
PosCategory categoryOf(const QString& id, const QString& printerId) {
  PosCategory category;
  category.id = id;
  category.name = id;
  category.kotPrinterId = printerId;
  return category;
}

// All but the reference is fixed, the time label included, so that encoding the same ticket twice
// gives the same bytes.
KitchenSlipHeader headerOf(const QString& reference) {
  KitchenSlipHeader header;
  header.reference = reference;
  header.orderTypeLabel = QStringLiteral("Dine In");
  header.tableLine = QStringLiteral("Table No : 4");
  header.statusTitle = QStringLiteral("New Order");
  header.timeLabel = QStringLiteral("05 Mar 2025, 14:07:09");
  header.customer = QStringLiteral("Sara");
  return header;
}

// What a printer with these settings is sent for the ticket text.
QByteArray ticketJob(const QString& text, const SavedPrinterDevice& printer) {
  // Expected bytes come from the same encoder, so comparing with them checks which text and which
  // printer settings were used, not the layout itself. The text must be a valid ticket, because
  // the parse result is dereferenced unchecked.
  return KitchenSlipEscPosEncoder::encode(*parseKitchenSlipV2(text), printer.kotFonts, printer.marginTop,
                                          printer.marginBottom, thermal_paper_width::widthMm(printer.paperWidth));
}

// Holds three fake network printers and the recorded queues. No printer is configured until a test
// calls savePrinters.
class KitchenAndSummaryPrintingTest : public ApiFixture {
protected:
  void SetUp() override {
    ApiFixture::SetUp();
    // start gives the port it listens on, and 0 means that it could not listen.
    ASSERT_NE(kitchenA_.start(), 0);
    ASSERT_NE(kitchenB_.start(), 0);
    ASSERT_NE(counter_.start(), 0);
    // Two copies per ticket, which is why one printer counts as ok(2) in the kitchen tests.
    prefs_->setInt(QString::fromLatin1(PrinterSettingsStore::kKitchenQtyKey), 2);
    // The settings store is built on the same preferences object, so the copy count written above
    // is the one the service reads.
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(prefs_),
        secretStoreProvider.overrideWithValue(secrets_),
        printerSettingsStoreProvider.overrideWithValue(std::make_shared<PrinterSettingsStore>(prefs_, db_.database())),
        posReceiptTransportProvider.overrideWithValue(std::make_shared<PosReceiptTransport>(
            std::make_shared<WindowsSpoolerService>(queues_),
            std::make_shared<TcpPrinterClient>(TcpPrinterClient::Limits{2000ms, 5000ms, 2000ms, 2000ms}))),
        appSettingsProvider.overrideWith([] { return std::make_unique<PlainSettings>(); }),
    });
    // Goes through the notifier in the container, so it has to come after the container is made.
    enableJobs(true, true);
  }

  void TearDown() override {
    // The container holds services built on the fixture's preferences and secrets, so it is
    // dropped before the base class takes those down.
    container_.reset();
    ApiFixture::TearDown();
  }

  void enableJobs(bool receipt, bool kitchen) {
    // Works on a copy of the settings and publishes it as a whole; print jobs other than these two
    // keep their state.
    AppSettings settings = container_->read(appSettingsProvider);
    for (PrintJobSetting& job : settings.printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) job.enabled = receipt;
      if (job.id == QLatin1String(PrintJobSetting::kKitchenTicket)) job.enabled = kitchen;
    }
    container_->notifier(appSettingsProvider).setState(settings);
  }

  PrinterFacade& facade() { return *container_->read(printerFacadeProvider); }
  PosPrintService& service() { return *container_->read(posPrintServiceProvider); }

  void savePrinters(QList<SavedPrinterDevice> kitchen, QList<SavedPrinterDevice> receipt) {
    // Loads the stored printers before replacing them. Both lists are replaced on each call, so an
    // empty list removes the printers that an earlier call saved.
    runTask(facade().ensureLoaded());
    runTask(facade().saveKitchenPrinters(std::move(kitchen)));
    runTask(facade().saveInvoicePrinters(std::move(receipt)));
  }

  // The sale of the tests: two categories with their own kitchen printers, saved under ids written
  // another way than the categories name them. Answers the ticket text of each printer.
  std::pair<QString, QString> printSale(const QString& reference) {
    // Category 1 asks for printer "12" and category 2 for "7.0", while the test saves them as
    // "012" and "7". Routing has to treat such spellings as the same printer.
    const QMap<QString, PosCategory> categories = {{QStringLiteral("1"), categoryOf(QStringLiteral("1"), QStringLiteral("12"))},
                                                   {QStringLiteral("2"), categoryOf(QStringLiteral("2"), QStringLiteral("7.0"))}};
    // Tea and Salad share category 1 and Cake is in category 2, so three lines make two tickets.
    const std::vector<KitchenDelta> deltas = {{lineOf(QStringLiteral("Tea"), QStringLiteral("1")), 2},
                                              {lineOf(QStringLiteral("Cake"), QStringLiteral("2")), 1},
                                              {lineOf(QStringLiteral("Salad"), QStringLiteral("1")), 1}};
    QString forA;
    QString forB;
    // As checkout does it: one ticket per group, on the printers of its key.
    for (const auto& [key, group] : CategoryKotRouting::groupDeltasByPrinterTargets(categories, deltas, facade())) {
      // The group's key is turned back into devices. Which text belongs to which printer is then
      // told by the first target's id, so printerA_ must be set before this method is called.
      const QList<SavedPrinterDevice> targets = CategoryKotRouting::targetsForKey(key, facade());
      const QString text = buildKitchenSlipV2FromDeltas(group, headerOf(reference));
      const PrintResult result = runTask(service().printKitchenSlipText(text, targets));
      EXPECT_EQ(result, PrintResult::ok(2)) << key.toStdString();
      (targets.first().id == printerA_.id ? forA : forB) = text;
    }
    return {forA, forB};
  }

  SettingsDatabaseFixture db_;
  // Shared with the spooler service, so the test can make it refuse jobs and read what it
  // recorded. The two names are the queues it offers.
  std::shared_ptr<RefusingPrintQueues> queues_ =
      std::make_shared<RefusingPrintQueues>(QStringList{kDocumentQueue, kRawQueue});
  FakeThermalPrinter kitchenA_;
  FakeThermalPrinter kitchenB_;
  FakeThermalPrinter counter_;
  // Set by the tests that compare jobs with ticketJob, as fonts, margins and paper width are part
  // of the expected bytes.
  SavedPrinterDevice printerA_;
  SavedPrinterDevice printerB_;
  std::unique_ptr<ProviderContainer> container_;
};

TEST_F(KitchenAndSummaryPrintingTest, EachKitchenPrinterGetsItsCategoriesTicketInTheCopyCount) {
  // The leading zero is deliberate: the category calls this printer "12".
  printerA_ = tcpPrinter(QStringLiteral("012"), kitchenA_.port());
  printerB_ = tcpPrinter(QStringLiteral("7"), kitchenB_.port(), ThermalPaperWidth::mm50);
  // A receipt printer is saved as well, to show later that it gets no kitchen ticket while kitchen
  // printers exist.
  savePrinters({printerA_, printerB_}, {tcpPrinter(QStringLiteral("r1"), counter_.port())});
  const auto [forA, forB] = printSale(QStringLiteral("R-17"));

  ASSERT_FALSE(forA.isEmpty());
  ASSERT_FALSE(forB.isEmpty());
  EXPECT_EQ(parseKitchenSlipV2(forA)->itemLines, (QStringList{QStringLiteral("2 x Tea"), QStringLiteral("1 x Salad")}));
  EXPECT_EQ(parseKitchenSlipV2(forB)->itemLines, QStringList{QStringLiteral("1 x Cake")});
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 2);
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 2);
  // Both copies must match byte for byte, so a copy printed with the other printer's text or paper
  // width fails.
  for (const QByteArray& job : kitchenA_.jobs()) EXPECT_EQ(job, ticketJob(forA, printerA_));
  for (const QByteArray& job : kitchenB_.jobs()) EXPECT_EQ(job, ticketJob(forB, printerB_));
  EXPECT_TRUE(counter_.jobs().isEmpty());
  saveEscPosPreview(kitchenA_.jobs().first(), 576, QStringLiteral("kitchen-ticket-80mm"));
  saveEscPosPreview(kitchenB_.jobs().first(), 384, QStringLiteral("kitchen-ticket-58mm"));

  // The reprint: each printer its own ticket again, in the copy count.
  kitchenA_.clearJobs();
  kitchenB_.clearJobs();
  // Two printers with two copies each make 4. The service was called once per printer for this
  // order, yet the reprint brings back both tickets, each on its own printer.
  EXPECT_EQ(runTask(service().reprintLastKitchen()), PrintResult::ok(4));
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 2);
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 2);
  for (const QByteArray& job : kitchenA_.jobs()) EXPECT_EQ(job, ticketJob(forA, printerA_));
  for (const QByteArray& job : kitchenB_.jobs()) EXPECT_EQ(job, ticketJob(forB, printerB_));

  // The next order goes to one printer only; its reprint leaves the other printer alone.
  kitchenA_.clearJobs();
  kitchenB_.clearJobs();
  const QString next = buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Soup"), QStringLiteral("1")), 1}},
                                                    headerOf(QStringLiteral("R-18")));
  // A new order with another reference replaces what was kept for the reprint, instead of adding
  // to it.
  EXPECT_EQ(runTask(service().printKitchenSlipText(next, QList<SavedPrinterDevice>{printerA_})), PrintResult::ok(2));
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 2);
  kitchenA_.clearJobs();
  EXPECT_EQ(runTask(service().reprintLastKitchen()), PrintResult::ok(2));
  ORVO_WAIT_EQ(kitchenA_.jobs().size(), 2);
  // Compares with the new ticket, so a reprint of the earlier order would be caught.
  EXPECT_EQ(kitchenA_.jobs().first(), ticketJob(next, printerA_));
  EXPECT_TRUE(kitchenB_.jobs().isEmpty());
  // The printer left out must not even be connected to, which an empty job list alone would not
  // show.
  EXPECT_EQ(kitchenB_.openConnections(), 0);
}

TEST_F(KitchenAndSummaryPrintingTest, KitchenTicketsWhenPrintersFail) {
  // Nothing listens on this port, so connecting is refused at once and the test need not wait for
  // a time limit.
  printerA_ = tcpPrinter(QStringLiteral("off"), closedPort());
  printerB_ = tcpPrinter(QStringLiteral("on"), kitchenB_.port());
  savePrinters({printerA_, printerB_}, {});
  // Printed below without naming targets, which sends it to the saved kitchen printers. The result
  // counts the copies that went out, 2 of 4, and is a success as long as one did.
  const QString text = buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Tea"), QStringLiteral("1")), 1}},
                                                    headerOf(QStringLiteral("R-20")));
  // The first printer's two copies fail, the second printer's two go out.
  EXPECT_EQ(runTask(service().printKitchenSlipText(text)), PrintResult::ok(2));
  ORVO_WAIT_EQ(kitchenB_.jobs().size(), 2);

  // Every send failing: the failure, and the ticket is still kept for the reprint.
  savePrinters({tcpPrinter(QStringLiteral("off"), closedPort())}, {});
  const QString lost = buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Cake"), QStringLiteral("1")), 1}},
                                                    headerOf(QStringLiteral("R-21")));
  const PrintResult failed = runTask(service().printKitchenSlipText(lost));
  EXPECT_FALSE(failed.success);
  // The wording comes from the failed connection, so just the telling word is looked for, in
  // either case.
  EXPECT_TRUE(failed.message.value_or(QString()).contains(QStringLiteral("refused"), Qt::CaseInsensitive))
      << failed.message.value_or(QString()).toStdString();
  // A ticket that reached no printer is the one most in need of a reprint, so it has to be kept in
  // spite of the failure.
  EXPECT_EQ(container_->read(lastKitchenSlipStorageProvider)->read(), lost);

  // Without kitchen printers the receipt printers print it.
  savePrinters({}, {tcpPrinter(QStringLiteral("r1"), counter_.port())});
  // This reprints the ticket lost above. The copy count for the kitchen still applies on a receipt
  // printer.
  EXPECT_EQ(runTask(service().reprintLastKitchen()), PrintResult::ok(2));
  ORVO_WAIT_EQ(counter_.jobs().size(), 2);
}

TEST_F(KitchenAndSummaryPrintingTest, ARefusedKitchenCopyDoesNotStopTheNextCopies) {
  savePrinters({queuePrinter(QStringLiteral("raw"), kRawQueue)}, {});
  const QString text = buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Tea"), QStringLiteral("1")), 1}},
                                                    headerOf(QStringLiteral("R-22")));
  const struct {
    // How many raw jobs the queue turns down before it accepts again.
    int refused;
    PrintResult result;
  } cases[] = {
      {1, PrintResult::ok(1)},  // the first of the two copies is refused, the second still goes out
      {2, PrintResult::failure(QStringLiteral("Paper out"))},
  };
  for (const auto& c : cases) {
    queues_->refuseRaw = c.refused;
    // The queue keeps its jobs from one case to the next, so the new ones are counted as a
    // difference.
    const qsizetype before = queues_->jobs().size();
    EXPECT_EQ(runTask(service().printKitchenSlipText(text)), c.result) << c.refused;
    // A refused copy must leave no job behind: with one refusal out of two copies there is one new
    // job, with two there is none.
    EXPECT_EQ(queues_->jobs().size() - before, c.result.count) << c.refused;
  }
}

TEST_F(KitchenAndSummaryPrintingTest, KitchenTicketsThatDoNotPrint) {
  savePrinters({tcpPrinter(QStringLiteral("k"), kitchenA_.port())}, {});
  const QString text = buildKitchenSlipV2FromDeltas({{lineOf(QStringLiteral("Tea"), QStringLiteral("1")), 1}},
                                                    headerOf(QStringLiteral("R-30")));
  // Has to come before anything is printed in this test, as a kept ticket would turn this into a
  // real reprint.
  EXPECT_EQ(runTask(service().reprintLastKitchen()), PrintResult::failure(QStringLiteral("No kitchen ticket to reprint.")));
  // Text that is not in the ticket format is treated like a ticket without lines: both give the
  // same message, and nothing is sent.
  EXPECT_EQ(runTask(service().printKitchenSlipText(QStringLiteral("2 x Tea"))),
            PrintResult::failure(QStringLiteral("Nothing to print on kitchen ticket.")));
  EXPECT_EQ(runTask(service().printKitchenSlipText(buildKitchenSlipV2FromDeltas({}, headerOf(QStringLiteral("R"))))),
            PrintResult::failure(QStringLiteral("Nothing to print on kitchen ticket.")));

  // A ticket too long for any printer's raster: a result, never an escaping error.
  SavedPrinterDevice huge = tcpPrinter(QStringLiteral("k"), kitchenA_.port());
  // A large item font together with 900 lines makes the drawing too tall to encode.
  huge.kotFonts.item = {8, true};
  savePrinters({huge}, {});
  std::vector<KitchenDelta> many;
  for (int i = 0; i < 900; ++i) many.push_back({lineOf(QStringLiteral("Tea %1").arg(i), QStringLiteral("1")), 1});
  // The encoding error has to come back as a result, because the caller gets a PrintResult and
  // should not need to catch anything.
  EXPECT_EQ(runTask(service().printKitchenSlipText(buildKitchenSlipV2FromDeltas(many, headerOf(QStringLiteral("R-31"))))),
            PrintResult::failure(QStringLiteral("Could not encode kitchen PNG")));

  // Receipts stay enabled, so the refusal below can be due to the kitchen switch alone.
  enableJobs(true, false);
  EXPECT_EQ(runTask(service().printKitchenSlipText(text)),
            PrintResult::failure(QStringLiteral("Kitchen ticket printing is disabled in Print settings.")));
  enableJobs(true, true);
  // Both lists are emptied, since receipt printers would otherwise stand in for the missing
  // kitchen ones.
  savePrinters({}, {});
  EXPECT_EQ(runTask(service().printKitchenSlipText(text)),
            PrintResult::failure(
                QStringLiteral("No kitchen printer configured. Add a kitchen or receipt printer in Print settings.")));
  // One check for the whole test: none of the refused attempts left a job on the configured
  // printer.
  EXPECT_TRUE(kitchenA_.jobs().isEmpty());
}

TEST_F(KitchenAndSummaryPrintingTest, TheDrawerOpensThroughTheFirstPrinterThatTakesThePulse) {
  // The length is given because the third byte is zero; without it the array would end after two
  // bytes.
  const QByteArray pulse("\x1b\x70\x00\x19\x19", 5);
  // A document queue refuses every pulse, a switched-off printer too; the next printer takes the first one.
  savePrinters({}, {queuePrinter(QStringLiteral("pdf"), kDocumentQueue), tcpPrinter(QStringLiteral("off"), closedPort()),
                    tcpPrinter(QStringLiteral("till"), counter_.port()), tcpPrinter(QStringLiteral("spare"), kitchenA_.port())});
  // The printers are tried in saved order. The first two fail, the third takes the pulse, and the
  // result counts that one printer.
  EXPECT_EQ(runTask(service().kickCashDrawer()), PrintResult::ok(1));
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);
  EXPECT_EQ(counter_.jobs().first(), pulse);
  // Once a printer has taken the pulse, the ones after it must be left alone, or more than one
  // drawer could open.
  EXPECT_TRUE(kitchenA_.jobs().isEmpty());
  EXPECT_EQ(kitchenA_.openConnections(), 0);
  EXPECT_TRUE(queues_->jobs().isEmpty());

  savePrinters({}, {queuePrinter(QStringLiteral("pdf"), kDocumentQueue)});
  // With no other printer to turn to, the refusal itself becomes the result, with the reason in
  // its message.
  const PrintResult refused = runTask(service().kickCashDrawer());
  EXPECT_FALSE(refused.success);
  EXPECT_TRUE(refused.message.value_or(QString()).contains(QStringLiteral("cannot print RAW ESC/POS")))
      << refused.message.value_or(QString()).toStdString();

  savePrinters({}, {queuePrinter(QStringLiteral("raw"), kRawQueue)});
  EXPECT_EQ(runTask(service().kickCashDrawer()), PrintResult::ok(1));
  ASSERT_EQ(queues_->jobs().size(), 1);
  // A raw queue must get the pulse bytes unchanged, with nothing before or after them.
  EXPECT_EQ(queues_->jobs().first().raw, pulse);

  // Unlike tickets, which fall back to receipt printers, the pulse does not fall back to kitchen
  // printers.
  savePrinters({tcpPrinter(QStringLiteral("k"), kitchenA_.port())}, {});
  EXPECT_EQ(runTask(service().kickCashDrawer()),
            PrintResult::failure(QStringLiteral("No receipt printer configured. Connect a printer in Printer settings.")));
}

TEST_F(KitchenAndSummaryPrintingTest, TheSessionSummaryOnEveryReceiptPrinter) {
  savePrinters({}, {tcpPrinter(QStringLiteral("till"), counter_.port()), queuePrinter(QStringLiteral("pdf"), kDocumentQueue)});
  const CashierSession session = CashierSession::fromApi(Json::parse(R"({
    "id": 42, "opened_at": "2025-03-05T08:02:00Z", "closed_at": "2025-03-05T16:30:00Z", "cash_sales": 1250.5,
    "card_sales": 300, "cash_in": 50, "opening_cash": 200, "cash_out": 40, "expected_cash": 1460.5})"));
  CashMovement out;
  out.type = QStringLiteral("pay_out");
  // The amount is negative but prints as 40.00, since the word "Out" already gives the direction.
  out.amount = -40;
  out.note = QStringLiteral("Ice");
  // One copy for each of the two receipt printers. The kitchen copy count of 2 set in SetUp does
  // not apply to summaries, otherwise this would be 4.
  EXPECT_EQ(runTask(service().printSessionSummaryFromSession({out}, session)), PrintResult::ok(2));
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);
  const EscPosDecoded decoded = decodeEscPos(counter_.jobs().first(), 576);
  EXPECT_TRUE(decoded.textLines.contains(QStringLiteral("SESSION SUMMARY")));
  EXPECT_TRUE(decoded.textLines.contains(QStringLiteral("Card sales: SAR 300.00")));
  EXPECT_TRUE(decoded.textLines.contains(QStringLiteral(" Out  Ice  SAR 40.00")));  // printer text is Latin-1
  saveEscPosPreview(counter_.jobs().first(), 576, QStringLiteral("session-summary-80mm"));
  ASSERT_EQ(queues_->jobs().size(), 1);
  // A document queue cannot take printer commands, so it gets the summary as a drawn page in PNG
  // form.
  ASSERT_EQ(queues_->jobs().first().pages.size(), 1);
  QImage page;
  page.loadFromData(queues_->jobs().first().pages.first(), "PNG");
  savePreviewImage(page, QStringLiteral("session-summary-document-queue"));

  // A close reply without a printable block touches no printer.
  counter_.clearJobs();
  // The JSON is valid but has nothing the summary can be built from, so this fails before any
  // printer is chosen.
  EXPECT_EQ(runTask(service().printSessionSummaryFromClosePayload(Json::parse(R"({"shift": "x"})"), 42)),
            PrintResult::failure(QStringLiteral("Could not build session summary print.")));
  // A title with an empty list of sections is already enough to print, and both printers get it.
  EXPECT_EQ(runTask(service().printSessionSummaryFromClosePayload(Json::parse(R"({"title": "Closed", "sections": []})"), 42)),
            PrintResult::ok(2));

  // Session summaries follow the receipt switch; the kitchen job stays enabled and makes no
  // difference.
  enableJobs(false, true);
  EXPECT_EQ(runTask(service().printSessionSummaryTagged(QStringLiteral("[C]x"))),
            PrintResult::failure(QStringLiteral("Receipt printing is disabled in Print settings.")));
  enableJobs(true, true);
  savePrinters({}, {});
  EXPECT_EQ(runTask(service().printSessionSummaryTagged(QStringLiteral("[C]x"))),
            PrintResult::failure(QStringLiteral("No receipt printer configured.")));
}

// Printer text has no Arabic letters: a session summary holding some is drawn while the Arabic mode draws.
TEST_F(KitchenAndSummaryPrintingTest, AnArabicSessionSummaryPrintsByTheArabicMode) {
  savePrinters({}, {tcpPrinter(QStringLiteral("till"), counter_.port())});
  // Arabic labels stand beside Latin digits and a currency code, as they would in a real summary.
  const QString arabic = QStringLiteral("[C]<b>ملخص الجلسة</b>\n[L]النقد: SAR 1,250.50\n[L]Returns: -12.50");
  struct Case {
    ArabicPrintMode mode;
    QString text;
    int rasters;
  };
  // A drawing needs both the image mode and Arabic letters in the text. Arabic in text mode and
  // Latin in image mode both give 0 rasters.
  for (const Case& c : {Case{ArabicPrintMode::image, arabic, 1}, Case{ArabicPrintMode::text, arabic, 0},
                        Case{ArabicPrintMode::image, QStringLiteral("[C]SESSION SUMMARY\n[L]Cash: SAR 1.00"), 0}}) {
    // Cleared for each case, so that the job awaited and decoded below is the one this case
    // printed.
    counter_.clearJobs();
    runTask(facade().setArabicPrintMode(c.mode));
    EXPECT_EQ(runTask(service().printSessionSummaryTagged(c.text)), PrintResult::ok(1));
    ORVO_WAIT_EQ(counter_.jobs().size(), 1);
    EXPECT_EQ(decodeEscPos(counter_.jobs().first(), 576).rasters, c.rasters) << c.text.toStdString();
    if (c.rasters > 0) saveEscPosPreview(counter_.jobs().first(), 576, QStringLiteral("session-summary-arabic-image"));
  }
}

TEST_F(KitchenAndSummaryPrintingTest, TheDailySummaryFromTheBackEndInThePapersColumns) {
  // The reports client takes company and branch from the session, so signing in has to come first.
  signInAtDemoBranch();
  ReportsApi reports(client_->http(), session_);
  // The demo branch sold one cash invoice of 52.00 on 10 January 2025.
  const DailySalesSummaryPayload payload = runTask(reports.fetchDailySalesSummary(QStringLiteral("2025-01-10"), QStringLiteral("en")));
  // A fourth printer just for this test, with narrow paper, to see the same report laid out in two
  // widths by one call.
  FakeThermalPrinter narrow;
  ASSERT_NE(narrow.start(), 0);
  savePrinters({}, {tcpPrinter(QStringLiteral("wide"), counter_.port()),
                    tcpPrinter(QStringLiteral("narrow"), narrow.port(), ThermalPaperWidth::mm50)});
  EXPECT_EQ(runTask(service().printDailySalesSummary(QStringLiteral("Olive Court"), QStringLiteral("Amal"),
                                                     QStringLiteral("2025-01-10"), QStringLiteral("Full Day"), payload)),
            PrintResult::ok(2));
  ORVO_WAIT_EQ(counter_.jobs().size(), 1);
  ORVO_WAIT_EQ(narrow.jobs().size(), 1);

  const QStringList wide = decodeEscPos(counter_.jobs().first(), 576).textLines;
  // The line fills the 40 columns of the wide paper exactly: 14 characters of label, 21 spaces and
  // 5 of amount.
  const QString total = QStringLiteral("TOTAL RECEIVED") + QString(21, u' ') + QStringLiteral("52.00");
  // The total is expected exactly twice; contains would not notice one that is missing or
  // repeated.
  EXPECT_EQ(wide.count(total), 2);
  EXPECT_TRUE(wide.contains(QStringLiteral("Cash") + QString(31, u' ') + QStringLiteral("52.00")));
  EXPECT_TRUE(wide.contains(QString(40, u'-')));
  EXPECT_TRUE(wide.contains(QStringLiteral("DAILY SALES REPORT")));
  // No line may go past the columns, because the printer would wrap it and break the alignment of
  // the amounts.
  for (const QString& line : wide) EXPECT_LE(line.size(), 40) << line.toStdString();
  saveEscPosPreview(counter_.jobs().first(), 576, QStringLiteral("daily-summary-80mm"));

  const QStringList small = decodeEscPos(narrow.jobs().first(), 384).textLines;
  // The narrow paper has 32 columns, so its rule is shorter although the report is the same.
  EXPECT_TRUE(small.contains(QString(32, u'-')));
  for (const QString& line : small) EXPECT_LE(line.size(), 32) << line.toStdString();

  // A day without sales.
  bool refused = false;
  // A day without sales is reported as an exception, not as an empty report. If nothing is thrown,
  // refused stays false and the check after the block fails.
  try {
    runTask(reports.fetchDailySalesSummary(QStringLiteral("2020-01-01"), QStringLiteral("en")));
  } catch (const ApiException& e) {
    refused = e.toString().contains(QStringLiteral("No daily sales summary data found for selected date."));
  }
  EXPECT_TRUE(refused);
}

TEST_F(KitchenAndSummaryPrintingTest, AnArabicDailySummaryPrintsByTheArabicMode) {
  signInAtDemoBranch();
  // The report is requested in Arabic, so the Arabic text comes from the back end and not from the
  // test.
  const DailySalesSummaryPayload payload = runTask(
      ReportsApi(client_->http(), session_).fetchDailySalesSummary(QStringLiteral("2025-01-10"), QStringLiteral("ar")));
  savePrinters({}, {tcpPrinter(QStringLiteral("till"), counter_.port())});
  struct Case {
    ArabicPrintMode mode;
    int rasters;
  };
  for (const Case& c : {Case{ArabicPrintMode::image, 1}, Case{ArabicPrintMode::text, 0}}) {
    counter_.clearJobs();
    runTask(facade().setArabicPrintMode(c.mode));
    // The four heading texts are empty here, which must not keep the report from printing.
    EXPECT_EQ(runTask(service().printDailySalesSummary(QString(), QString(), QString(), QString(), payload)), PrintResult::ok(1));
    ORVO_WAIT_EQ(counter_.jobs().size(), 1);
    const EscPosDecoded decoded = decodeEscPos(counter_.jobs().first(), 576);
    EXPECT_EQ(decoded.rasters, c.rasters);
    if (c.mode == ArabicPrintMode::image) saveEscPosPreview(counter_.jobs().first(), 576, QStringLiteral("daily-summary-arabic-image"));
  }

  // A report too long to draw for a document queue fails as a result.
  DailySalesSummaryPayload longReport = payload;
  // Adds 5000 lines to a copy of the first section, leaving the payload itself as it was. A
  // document queue is used next, because its page is drawn whatever the Arabic mode.
  for (int i = 0; i < 5000; ++i) longReport.sections.first().lines.append({QStringLiteral("Line %1").arg(i), QStringLiteral("1.00")});
  savePrinters({}, {queuePrinter(QStringLiteral("pdf"), kDocumentQueue)});
  // As with the kitchen ticket, a drawing that cannot be encoded must end in a result and not in
  // an exception.
  EXPECT_EQ(runTask(service().printDailySalesSummary(QString(), QString(), QString(), QString(), longReport)),
            PrintResult::failure(QStringLiteral("Could not encode receipt PNG")));
}

TEST_F(KitchenAndSummaryPrintingTest, TheDashboardReadsEveryReport) {
  signInAtDemoBranch();
  const DashboardReportData data = runTask(ReportsApi(client_->http(), session_).fetchDashboard());
  // Issued invoices of the demo branch: 52.00 and 295.00 (drafts and the cancelled one left out).
  EXPECT_DOUBLE_EQ(data.stats.totalSales, 347);
  EXPECT_FALSE(data.dailySales.isEmpty());
  // The week has 7 entries and the year 12, whatever the number of days or months with sales.
  EXPECT_EQ(data.weeklySales.size(), 7);
  EXPECT_EQ(data.monthlySales.size(), 12);
  ASSERT_FALSE(data.topProducts.isEmpty());
  EXPECT_EQ(data.topProducts.first().name, QStringLiteral("Fresh Orange Juice"));
  EXPECT_DOUBLE_EQ(data.topProducts.first().quantity, 5);
  EXPECT_FALSE(data.topCategories.isEmpty());
  ASSERT_FALSE(data.topCustomers.isEmpty());
  EXPECT_EQ(data.topCustomers.first().orders, 1);
  // The daily, weekly and monthly series come from the same address, so it is asked three times.
  EXPECT_EQ(requestsTo(backend(), QStringLiteral("/api/pos/v1/companies/1/branches/1/reports/sales-chart")).size(), 3u);

  // Reports that fail are listed here while the rest still load, so the list must be empty before
  // the figures above can be relied on.
  EXPECT_TRUE(data.failedReports.isEmpty());

  // Without a branch nothing is asked, and the dashboard hears why rather than reading zero sales.
  session_->clearTenant();
  // Drops the requests of the successful load, so that the last check sees just those made without
  // a branch.
  backend().clearRequests();
  try {
    runTask(ReportsApi(client_->http(), session_).fetchDashboard());
    // Reports a load that wrongly succeeds, since the check of the message is reached through the
    // exception alone.
    ADD_FAILURE() << "a dashboard without a branch loaded";
  } catch (const ApiException& error) {
    EXPECT_EQ(error.displayMessage(), QStringLiteral("Company and branch must be selected."));
  }
  EXPECT_TRUE(backend().requests().empty());
}

}  // namespace
}  // namespace orvo::test
