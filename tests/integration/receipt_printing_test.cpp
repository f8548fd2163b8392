// Receipts from the local back end's print data to saved printers: fake network printers and the
// recording print queues.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <chrono>
#include <future>
#include <memory>

#include "backend/http/http_response.h"
#include "core/models/pos_template_preview.h"
#include "core/printing/arabic_print_test_builder.h"
#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/printing/service/pos_print_service.h"
#include "core/printing/template_html_page.h"
#include "core/printing/template_layout_lane.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/services/invoices_api.h"
#include "fake_printer/fake_thermal_printer.h"
#include "core/settings/printers/printer_settings_store.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/fake_print_queues.h"
#include "shell_fixture.h"
#include "support/esc_pos_decoder.h"
#include "support/program_setup.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "test_printers.h"

namespace orvo {

// Readable results in failure messages.
inline void PrintTo(const PrintResult& result, std::ostream* out) {
  *out << (result.success ? "ok" : "failed") << " count " << result.count << " "
       << result.message.value_or(QString()).toStdString();
}

namespace {

using namespace std::chrono_literals;
using test::closedPort;
using test::queuePrinter;
using test::runTask;
using test::tcpPrinter;
using tools::FakeThermalPrinter;

// Both paths are route patterns: the placeholders let one fault catch the request whatever
// company, branch or invoice id it carries. printJsonRequests() counts by the concrete path
// instead.
const QString kPrintJson = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices/{id}/print-json");
const QString kTemplates = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/pos-templates");

// Prints through the real service, facade and transport of the container. Only the settings store,
// the print queues and the transport's limits are replaced. Network printers are fakes that listen
// on local ports and keep each job's bytes; the tests then build the expected bytes with the same
// encoders the program uses and compare whole jobs. Settings and printers are changed between
// prints through useReceiptJob() and savePrinters().
class ReceiptPrintingTest : public test::ShellFixture {
protected:
  // The container gets the very objects the fixture holds, so a test can arrange a refusal on
  // queues_ or read its jobs while the service prints through it. The queues go in twice, once as
  // their own provider and once inside the transport, and both must be the same object.
  std::vector<ProviderOverride> extraOverrides() override {
    return {
        printerSettingsStoreProvider.overrideWithValue(store_),
        printQueuesProvider.overrideWithValue(queues_),
        // Printers that do not answer are given up on quickly.
        posReceiptTransportProvider.overrideWithValue(std::make_shared<PosReceiptTransport>(
            std::make_shared<WindowsSpoolerService>(queues_, WindowsSpoolerService::Limits{1000ms, 1000ms, 1000ms}),
            std::make_shared<TcpPrinterClient>(TcpPrinterClient::Limits{500ms, 2000ms, 2000ms, 500ms}))),
    };
  }

  // The base set-up comes first because signing in and the container depend on it. The warm-ups
  // must finish before any test compares bytes.
  void SetUp() override {
    ShellFixture::SetUp();
    signIn(test::kDemoEmail, test::kDemoPassword);
    // As the start-up bootstrap does before anything prints.
    runTask(ThermalReceiptFonts::warmUp());
    // The first Arabic line drawn in a process comes out a few dots different from every later one; the
    // comparisons below are between later ones.
    runTask(ArabicPrintTestBuilder::build(QStringLiteral("warm-up"), ArabicPrintMode::image, ThermalPaperWidth::mm80));
    // A start() result of 0 is a fatal failure, and GoogleTest then skips the test body, so no
    // test goes on to save a printer on port 0.
    ASSERT_NE(printer_.start(), 0);
    ASSERT_NE(second_.start(), 0);
  }

  PrinterFacade& facade() { return *container().read(printerFacadeProvider); }
  PosPrintService& service() { return *container().read(posPrintServiceProvider); }

  // The receipt job with its copies; the template left to the back end's default unless given.
  void useReceiptJob(int copies, bool enabled = true) {
    // Works on a copy of the settings: the matching job is replaced in the copied list, and the
    // whole list is set back as a new state. Other jobs and the receipt job's remaining options
    // stay as they were. The copy count is stored as given, even outside the range the service
    // prints.
    AppSettings settings = container().read(appSettingsProvider);
    QList<PrintJobSetting> jobs = settings.printJobs;
    for (PrintJobSetting& job : jobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) {
        job = job.copyWith({.enabled = enabled, .config = job.config.copyWith({.numberOfCopies = copies})});
      }
    }
    container().notifier(appSettingsProvider).setState(settings.copyWith({.printJobs = jobs}));
  }

  // Replaces the whole list rather than adding to it, so a test can narrow the printers halfway
  // through, and an empty list means no printer at all.
  void savePrinters(QList<SavedPrinterDevice> printers) { runTask(facade().saveInvoicePrinters(std::move(printers))); }

  // Fetches the print data with a request of its own. It therefore adds to printJsonRequests() and
  // would use up a waiting print-json fault, so call it after the print under test.
  PosTemplatePreview previewOf(const QString& invoiceId, const QString& templateId) {
    return PosTemplatePreview::fromApiBody(
        runTask(container().read(invoicesApiProvider)->fetchPrintJson(invoiceId, templateId)));
  }

  // What the receipt job's options make of the preview for a text printer of that width.
  QByteArray hybridBytes(const PosTemplatePreview& preview, int mm) {
    // Stays at its defaults if the settings hold no receipt job.
    PrinterConfig config;
    for (const PrintJobSetting& job : container().read(appSettingsProvider).printJobs) {
      if (job.id == QLatin1String(PrintJobSetting::kReceipt)) config = job.config;
    }
    // The margins are zeroed because the receipt sent to a text printer is expected without them;
    // with the job's own margins left in, the expected bytes could differ from the printed ones.
    config = config.copyWith({.marginTop = 0, .marginBottom = 0, .marginLeft = 0, .marginRight = 0});
    return runTask(PosTemplateHybridEscPosEncoder::encode(preview, ArabicPrintMode::image, config, mm));
  }

  // Counts requests for invoice 1 of company 1, branch 1 only; a test that prints another invoice
  // would read 0 here.
  int printJsonRequests() { return static_cast<int>(requestsTo(backend(), test::branchPath("1", "1", "invoices/1/print-json")).size()); }

  // Must stay above store_, whose initialiser uses it: members are built in the order they are
  // declared and destroyed in reverse, so the database also outlives the fixture's own hold on the
  // store.
  test::SettingsDatabaseFixture db_;
  std::shared_ptr<PrinterSettingsStore> store_ =
      std::make_shared<PrinterSettingsStore>(PreferenceStore::inMemory(), db_.database());
  // The two queues take different paths: the EPSON one is sent raw printer bytes, the PDF one gets
  // rendered pages.
  std::shared_ptr<test::RefusingPrintQueues> queues_ = std::make_shared<test::RefusingPrintQueues>(
      QStringList{QStringLiteral("EPSON TM-T20"), QStringLiteral("Microsoft Print to PDF")});
  FakeThermalPrinter printer_;
  FakeThermalPrinter second_;
};

TEST_F(ReceiptPrintingTest, ANetworkPrinterIsCheckedSavedAndPrintsTheTestPage) {
  const PrinterConnectResult saved = runTask(facade().connectAndSave(tcpPrinter(QStringLiteral("p"), printer_.port()), false));
  EXPECT_EQ(saved, PrinterConnectResult::ok(QStringLiteral("Connected to 127.0.0.1:%1").arg(printer_.port())));
  ASSERT_EQ(facade().invoicePrinters().size(), 1);
  // Copied out of the list, so the test print below uses the device as it was saved, not the one
  // passed in.
  const SavedPrinterDevice printer = facade().invoicePrinters().first();

  const PrinterPrintResult printed = runTask(
      container().read(posReceiptTransportProvider)->printArabicTest(printer, facade().arabicPrintMode()));
  EXPECT_TRUE(printed.success) << printed.message.value_or(QString()).toStdString();
  // The send may finish before the fake printer has recorded the job, so the count is waited for
  // instead of checked at once. The tests below do the same for every network printer.
  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  // The label is part of the printed page, so it has to match the transport's own wording to the
  // character for the bytes to agree.
  const QString label = QStringLiteral("TCP · 127.0.0.1:%1").arg(printer_.port());
  EXPECT_EQ(printer_.jobs().first(), runTask(ArabicPrintTestBuilder::build(label, ArabicPrintMode::image, printer.paperWidth)));
}

// The result counts printed copies over all printers: 2 copies on 2 printers give 4.
TEST_F(ReceiptPrintingTest, TheReceiptReachesEveryPrinterInItsCopies) {
  useReceiptJob(2);
  savePrinters({tcpPrinter(QStringLiteral("wide"), printer_.port()),
                tcpPrinter(QStringLiteral("narrow"), second_.port(), ThermalPaperWidth::mm50)});
  const PrintResult result = runTask(service().printInvoice(QStringLiteral("1")));
  EXPECT_EQ(result, PrintResult::ok(4));

  // The back end's default template (the standard receipt) printed as text and rasters.
  const PosTemplatePreview preview = previewOf(QStringLiteral("1"), QStringLiteral("1"));
  // The width handed to the encoder is the nominal one. The second printer was saved as mm50, yet
  // its receipt is the one encoded for 58.
  const QByteArray wide = hybridBytes(preview, 80);
  const QByteArray narrow = hybridBytes(preview, 58);
  ORVO_WAIT_EQ(printer_.jobs().size(), 2);
  ORVO_WAIT_EQ(second_.jobs().size(), 2);
  // Comparing the whole lists also proves that the two copies are identical byte for byte and that
  // neither printer got the other's width.
  EXPECT_EQ(printer_.jobs(), (QList<QByteArray>{wide, wide}));
  EXPECT_EQ(second_.jobs(), (QList<QByteArray>{narrow, narrow}));
  test::saveEscPosPreview(printer_.jobs().first(), 576, QStringLiteral("receipt-invoice-1-80mm-over-tcp"));
  test::saveEscPosPreview(second_.jobs().first(), 384, QStringLiteral("receipt-invoice-1-58mm-over-tcp"));
}

// Covers two rules: a refused copy ends the work on that printer only, and a failure is reported
// only when nothing was printed.
TEST_F(ReceiptPrintingTest, APrinterThatRefusesACopyIsSentNoMoreAndTheNextPrinterPrintsAll) {
  useReceiptJob(3);
  savePrinters({queuePrinter(QStringLiteral("queue"), QStringLiteral("EPSON TM-T20")), tcpPrinter(QStringLiteral("p"), printer_.port())});
  // One refusal is enough to tell the cases apart. If the service went on to copies two and three,
  // the queue would accept them and its job list would not be empty.
  queues_->refuseRaw = 1;
  // 3 copies from the network printer and 0 from the queue; the refusal does not turn the result
  // into a failure.
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::ok(3));
  EXPECT_TRUE(queues_->jobs().isEmpty());
  ORVO_WAIT_EQ(printer_.jobs().size(), 3);

  // Alone, the refusing printer's text is the answer.
  savePrinters({queuePrinter(QStringLiteral("queue"), QStringLiteral("EPSON TM-T20"))});
  // Arranged again for the second print, where no other printer can make up for the refusal.
  queues_->refuseRaw = 1;
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::failure(QStringLiteral("Paper out")));
  EXPECT_TRUE(queues_->jobs().isEmpty());
}

// Template 2 takes the other route: the whole page is drawn as a picture and sent as one raster,
// where the default template goes out as text and rasters. The id is passed with spaces around it
// and must still select the template.
TEST_F(ReceiptPrintingTest, ALayoutThatNeedsExactDrawingIsSentAsOneRaster) {
  useReceiptJob(1);
  savePrinters({tcpPrinter(QStringLiteral("p"), printer_.port())});
  const PrintResult result =
      runTask(service().printInvoice(QStringLiteral("1"), {.posTemplateId = QStringLiteral(" 2 ")}));
  EXPECT_EQ(result, PrintResult::ok(1));
  // The expected job is built in the same two steps, page to PNG and PNG to printer bytes, both at
  // 80 mm.
  const QByteArray page = runTask(PosTemplatePreviewPngRenderer::render(previewOf(QStringLiteral("1"), QStringLiteral("2")), 80));
  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  EXPECT_EQ(printer_.jobs().first(), runTask(InvoicePngEscPosEncoder::encodePngBytes(page, 80)));
  test::saveEscPosPreview(printer_.jobs().first(), 576, QStringLiteral("receipt-invoice-1-bordered-over-tcp"));
}

// Two copies on two printers give 4. The document queue gets each copy as a job of its own,
// holding one PNG page and no raw bytes.
TEST_F(ReceiptPrintingTest, ADocumentQueueGetsThePageAndAPrinterOfTheSameWidthReusesIt) {
  useReceiptJob(2);
  savePrinters({queuePrinter(QStringLiteral("pdf"), QStringLiteral("Microsoft Print to PDF")),
                tcpPrinter(QStringLiteral("p"), printer_.port())});
  const PrintResult result =
      runTask(service().printInvoice(QStringLiteral("1"), {.posTemplateId = QStringLiteral("2")}));
  EXPECT_EQ(result, PrintResult::ok(4));
  ASSERT_EQ(queues_->jobs().size(), 2);
  const FakePrintQueues::Job& job = queues_->jobs().first();
  EXPECT_EQ(job.queue, QStringLiteral("Microsoft Print to PDF"));
  EXPECT_TRUE(job.raw.isEmpty());
  ASSERT_EQ(job.pages.size(), 1);
  // The first bytes of the PNG signature. The hex escape ends at P, which is not a hex digit, so
  // the literal reads as intended.
  EXPECT_TRUE(job.pages.first().startsWith("\x89PNG"));
  ORVO_WAIT_EQ(printer_.jobs().size(), 2);
  // Encoding the queue's own page gives exactly the network printer's job, which shows that both
  // were made from the same picture.
  EXPECT_EQ(printer_.jobs().first(), runTask(InvoicePngEscPosEncoder::encodePngBytes(job.pages.first(), 80)));
  QImage page;
  page.loadFromData(job.pages.first(), "PNG");
  test::savePreviewImage(page, QStringLiteral("receipt-invoice-1-document-queue-page"));
}

// The configured number is limited only when printing: 0 still prints one copy, and 25 stops at
// 10.
TEST_F(ReceiptPrintingTest, CopiesAreKeptWithinOneToTen) {
  savePrinters({tcpPrinter(QStringLiteral("p"), printer_.port())});
  struct Case {
    int configured;
    int printed;
  };
  for (const Case c : {Case{0, 1}, Case{25, 10}}) {
    // Without this the second round would start with the first round's job and reach 11 instead of
    // 10.
    printer_.clearJobs();
    useReceiptJob(c.configured);
    EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::ok(c.printed)) << c.configured;
    ORVO_WAIT_EQ(printer_.jobs().size(), c.printed);
  }
}

// Whatever stops a receipt, the service answers with a failure and its message and does not throw.
// A message sent by the back end is passed on word for word; the other cases use the program's own
// texts.
TEST_F(ReceiptPrintingTest, WhatKeepsAReceiptFromPrinting) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString message;
  };
  // Each entry breaks one thing in a set-up that would otherwise print, so its message can have no
  // other cause.
  const Case cases[] = {
      {"job disabled", [this] { useReceiptJob(1, false); }, QStringLiteral("Print job disabled in settings.")},
      {"no printer", [this] { savePrinters({}); },
       QStringLiteral("No receipt printer configured. Connect a printer in Printer settings.")},
      {"no template on the server",
       [this] { backend().failNext("GET", kTemplates, backend::HttpResponse::json(backend::Json{{"data", backend::Json::array()}})); },
       QStringLiteral("Select a receipt template in Printer settings.")},
      {"template list fails",
       [this] { backend().failNext("GET", kTemplates, 500, backend::Json{{"message", "Templates are down."}}); },
       QStringLiteral("Templates are down.")},
      {"print data fails",
       [this] { backend().failNext("GET", kPrintJson, 500, backend::Json{{"message", "Print data is down."}}); },
       QStringLiteral("Print data is down.")},
      {"nothing printable", [this] { backend().failNext("GET", kPrintJson, backend::HttpResponse::json(backend::Json::object())); },
       QStringLiteral("No printable content for this invoice.")},
  };
  for (const Case& c : cases) {
    // The working state is restored before every case, because the first two cases change the
    // settings and the printers themselves.
    useReceiptJob(1);
    savePrinters({tcpPrinter(QStringLiteral("p"), printer_.port())});
    c.arrange();
    PrintResult result;
    EXPECT_NO_THROW(result = runTask(service().printInvoice(QStringLiteral("1")))) << c.name;
    EXPECT_EQ(result, PrintResult::failure(c.message)) << c.name;
    // A fault that was not reached would otherwise hit the next case and give it the wrong
    // message.
    backend().clearFaults();
  }
  // Checked once for all cases: none of them sent a job, and none left a connection to the printer
  // open.
  EXPECT_TRUE(printer_.jobs().isEmpty());
  EXPECT_EQ(printer_.openConnections(), 0);
}

// The silent printer comes first, so the second can print only after the service has given up on
// it. Its three copies must not cost three waits.
TEST_F(ReceiptPrintingTest, APrinterThatNeverAnswersTimesOutAndTheNextStillPrints) {
  FakeThermalPrinter off;
  // Set before start(), so the printer is unreachable from the first connection on.
  off.setAnswer(FakeThermalPrinter::Answer::unreachable);
  ASSERT_NE(off.start(), 0);
  useReceiptJob(3);
  savePrinters({tcpPrinter(QStringLiteral("off"), off.port()), tcpPrinter(QStringLiteral("on"), printer_.port())});
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::ok(3));
  EXPECT_LT(clock.elapsed(), 20'000);  // one connect limit for the silent printer, then the prints
  ORVO_WAIT_EQ(printer_.jobs().size(), 3);

  // Every printer failing: the message of the last one tried.
  savePrinters({tcpPrinter(QStringLiteral("gone"), closedPort()), tcpPrinter(QStringLiteral("off"), off.port())});
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::failure(QStringLiteral("Connection timed out")));
}

// Print data with only an HTML rendering prints that page on every kind of printer, as the preview shows it;
// HTML that shows nothing is refused instead of printing a blank slip, saying why.
TEST_F(ReceiptPrintingTest, AnHtmlOnlyReceiptPrintsItsPageAndOneWithoutTextIsRefused) {
  // One copy on each of two printers, so the first print below counts 2.
  useReceiptJob(1);
  const backend::Json htmlOnly{{"html", "<html><body><p>Receipt 1 in HTML only</p></body></html>"}};
  savePrinters({queuePrinter(QStringLiteral("pdf"), QStringLiteral("Microsoft Print to PDF")),
                tcpPrinter(QStringLiteral("p"), printer_.port())});
  // The fault is used here to swap in a successful answer with a body of the test's choosing, for
  // the next request only.
  backend().failNext("GET", kPrintJson, backend::HttpResponse::json(htmlOnly));
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::ok(2));
  ASSERT_EQ(queues_->jobs().size(), 1);
  EXPECT_EQ(queues_->jobs().front().pages.size(), 1);
  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  EXPECT_GT(printer_.jobs().front().size(), 100);  // a raster, not an empty slip

  const backend::Json blank{{"html", "<html><body><p> </p></body></html>"}};
  savePrinters({queuePrinter(QStringLiteral("pdf"), QStringLiteral("Microsoft Print to PDF"))});
  backend().failNext("GET", kPrintJson, backend::HttpResponse::json(blank));
  // The expected text holds two sentences, the first wrapped in the Unicode marks U+2066 and
  // U+2069, which isolate its direction from the text around it. They belong to the message and
  // must match as well.
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))),
            PrintResult::refusedTemplate(QStringLiteral(
                "\u2066Could not render receipt for printer.\u2069 No printable content for this invoice.")));
  // Still the one job of the first print; the refused one added nothing.
  EXPECT_EQ(queues_->jobs().size(), 1);
}

// An HTML-only receipt too heavy to lay out (the probe's 2,000 small tables) is drawn for no printer: the
// print fails with the reason once its parsed document is weighed, before any layout.
TEST_F(ReceiptPrintingTest, AnHtmlOnlyReceiptTooHeavyToLayOutPrintsNothingAndSaysWhy) {
  // Loaded so that the reason is the text a user would read. The check below makes sure the lookup
  // did not just hand back the key, in which case the comparison would prove little.
  test::useShippedTranslations();
  useReceiptJob(1);
  std::string heavy = "<html><body><p>Receipt</p>";
  // Each round adds 51 characters, about 102,000 in all, with 2,000 tables and 4,000 cells. The
  // tables stand side by side and are not nested.
  for (int i = 0; i < 2000; ++i) heavy += "<table><tr><td>Item</td><td>1.00</td></tr></table>\n";
  heavy += "</body></html>";
  savePrinters({queuePrinter(QStringLiteral("pdf"), QStringLiteral("Microsoft Print to PDF")),
                tcpPrinter(QStringLiteral("p"), printer_.port())});
  backend().failNext("GET", kPrintJson, backend::HttpResponse::json(backend::Json{{"html", heavy}}));
  const QString reason = orvo::tr(QStringLiteral("settings.print.refusal.too_large_to_print"));
  ASSERT_NE(reason, QStringLiteral("settings.print.refusal.too_large_to_print"));
  EXPECT_EQ(runTask(service().printInvoice(QStringLiteral("1"))), PrintResult::refusedTemplate(reason));
  EXPECT_TRUE(queues_->jobs().isEmpty());
  EXPECT_TRUE(printer_.jobs().isEmpty());
}

// An HTML-only receipt whose layout runs past the print budget is printed on no printer: the print fails
// with the reason while its layout process is stopped.
TEST_F(ReceiptPrintingTest, AnHtmlOnlyReceiptWhoseLayoutRunsPastItsBudgetPrintsNothingAndSaysWhy) {
  test::useShippedTranslations();
  useReceiptJob(1);
  savePrinters({queuePrinter(QStringLiteral("pdf"), QStringLiteral("Microsoft Print to PDF")),
                tcpPrinter(QStringLiteral("p"), printer_.port())});
  const backend::Json htmlOnly{{"html", "<html><body><p>Receipt 1 in HTML only</p></body></html>"}};
  backend().failNext("GET", kPrintJson, backend::HttpResponse::json(htmlOnly));
  // The clock is declared before its override, so the override is taken back first when the test
  // ends.
  FakeClock clock;
  ScopedClockOverride useClock(clock);
  TemplateLayoutLane& lane = TemplateLayoutLane::print();
  std::promise<void> release;
  // Layout jobs on the print lane now wait for the promise, so the layout cannot finish and only
  // the budget can end the print.
  lane.holdJobsUntil(release.get_future().share());
  // Started but not awaited: the test has to move the clock while the print is under way.
  auto printing = service().printInvoice(QStringLiteral("1"));
  // The clock may move only once the layout has begun; time that passes earlier would not count
  // against its budget.
  ORVO_WAIT_TRUE(lane.busy());
  // Each poll moves the clock on by the full budget and then looks at the result, so a timer set
  // after an earlier step still runs out. The extra parentheses keep the comma from splitting the
  // macro's argument.
  ORVO_WAIT_TRUE((clock.advance(TemplateHtmlPage::kPrintBackstop), printing.isReady()));
  // Released only after the print has ended, so the failure cannot come from the layout's own
  // result. The hold is then lifted, since the lane is not owned by this test.
  release.set_value();
  lane.holdJobsUntil({});
  const QString reason = orvo::tr(QStringLiteral("settings.print.refusal.too_slow_to_print"));
  ASSERT_NE(reason, QStringLiteral("settings.print.refusal.too_slow_to_print"));
  EXPECT_EQ(runTask(std::move(printing)), PrintResult::refusedTemplate(reason));
  // Waits for the stopped layout to leave the lane, so it neither prints late nor holds up another
  // test.
  ORVO_WAIT_TRUE(!lane.busy());
  EXPECT_TRUE(queues_->jobs().isEmpty());
  EXPECT_TRUE(printer_.jobs().isEmpty());
}

// A missing id and an empty one are treated alike: there is nothing to reprint, and the back end
// is not asked.
TEST_F(ReceiptPrintingTest, TheLastInvoiceIsReprinted) {
  useReceiptJob(1);
  savePrinters({tcpPrinter(QStringLiteral("p"), printer_.port())});
  const std::shared_ptr<LastInvoiceStorage> last = container().read(lastInvoiceStorageProvider);
  EXPECT_EQ(runTask(service().reprintLastInvoice()), PrintResult::nothingToReprint());
  last->save(QString());
  EXPECT_EQ(runTask(service().reprintLastInvoice()), PrintResult::nothingToReprint());
  // The fixture's preview helper is not used in this test, because its own request would be
  // counted here.
  EXPECT_EQ(printJsonRequests(), 0);

  last->save(QStringLiteral("1"));
  EXPECT_EQ(runTask(service().reprintLastInvoice()), PrintResult::ok(1));
  EXPECT_EQ(printJsonRequests(), 1);
  ORVO_WAIT_EQ(printer_.jobs().size(), 1);
  // Read straight from the preferences, which pins the key under which the id is kept across runs.
  EXPECT_EQ(prefs_->getString(QStringLiteral("pos_last_invoice_id_v1")), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo
