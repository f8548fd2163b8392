/*
 * Sends print jobs over each way out of the program and checks what arrives and what the caller is
 * told. Network jobs go over real local sockets to a fake printer that can answer, answer late or
 * not at all; Windows jobs go to fake queues that record them. The receipt transport sits on top
 * of both and picks one by the printer's connection kind. Failures are expected as results with a
 * message, not as exceptions, and a printer or spooler that hangs must be given up on within its
 * time limits. The last tests cover device names and the placing of pages on paper.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>

#include <chrono>
#include <memory>

#include "core/printing/arabic_print_test_builder.h"
#include "core/printing/bluetooth_printer_client.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "fake_printer/fake_thermal_printer.h"
#include "platform/l10n/translation_loader.h"
#include "platform/system/fake_print_queues.h"
#include "platform/system/png_page_painter.h"
#include "printing_test_helpers.h"
#include "support/closed_port.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using tools::FakeThermalPrinter;

// Short limits: a printer that does not answer is given up on quickly.
const TcpPrinterClient::Limits kShort{.connect = 400ms, .flush = 400ms, .close = 400ms, .test = 400ms};

// Filled with black so that a painted page can be told from white paper. The buffer writes
// straight into the returned array.
QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Sets no host and no port. A Windows queue is found by the display name alone, while a network
// printer needs tcpAt, or is used without a host on purpose.
SavedPrinterDevice printerOf(PrinterConnectionKind kind, const QString& name) {
  SavedPrinterDevice device;
  device.id = QStringLiteral("p");
  device.kind = kind;
  device.displayName = name;
  return device;
}

SavedPrinterDevice tcpAt(quint16 port, const QString& name = QStringLiteral("Counter")) {
  SavedPrinterDevice device = printerOf(PrinterConnectionKind::tcp, name);
  device.host = QStringLiteral("127.0.0.1");
  device.port = port;
  return device;
}

using test::closedPort;

TEST(TcpPrinterClientTest, EveryByteReachesThePrinterAsOneJob) {
  FakeThermalPrinter printer;
  const quint16 port = printer.start();
  ASSERT_NE(port, 0);
  // ESC @, which resets the printer, opens the job and GS V, the cut, ends it. A job that lost its
  // beginning or its end would therefore not compare equal.
  QByteArray job = test::bytesOf({27, 64});
  job.append(QByteArray(300'000, 'x'));  // more than the printer's buffer holds at once
  job.append(test::bytesOf({29, 86, 66, 0}));
  // The spaces around the host are deliberate: the connection must work, and the route must name
  // the host without them.
  const PrinterPrintResult result = runTask(TcpPrinterClient(kShort).sendRaw(QStringLiteral(" 127.0.0.1 "), port, job));
  EXPECT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
  EXPECT_EQ(result.route, QStringLiteral("TCP 127.0.0.1:%1").arg(port));
  // sendRaw can return before the fake printer has recorded the last bytes, so the job is waited
  // for, not read at once.
  ORVO_WAIT_EQ(printer.jobs().size(), 1);
  EXPECT_EQ(printer.jobs().first(), job);
}

TEST(TcpPrinterClientTest, PrintersThatDoNotTakeTheJob) {
  struct Case {
    const char* name;
    // Decides the kind of failure: with no value the job goes to a closed port and the fake
    // printer is never started.
    std::optional<FakeThermalPrinter::Answer> answer;  // none: nothing listens
    qsizetype jobBytes;
    QString message;
  };
  const Case cases[] = {
      {"refused", std::nullopt, 10, QStringLiteral("Connection refused")},
      {"unreachable", FakeThermalPrinter::Answer::unreachable, 10, QStringLiteral("Connection timed out")},
      // Larger than every buffer between the two ends.
      {"never reads", FakeThermalPrinter::Answer::never, 32 * 1024 * 1024, QStringLiteral("Printer connection timed out")},
  };
  for (const Case& c : cases) {
    FakeThermalPrinter printer;
    quint16 port = closedPort();
    if (c.answer) {
      // The answer is set before start(), so it already holds for the first connection.
      printer.setAnswer(*c.answer);
      port = printer.start();
    }
    QElapsedTimer clock;
    clock.start();
    // The refused and unreachable cases fail while connecting, so ten bytes are enough. The
    // printer that never reads does accept the connection, and only a job too big for the buffers
    // makes the sending itself stall.
    const PrinterPrintResult result =
        runTask(TcpPrinterClient(kShort).sendRaw(QStringLiteral("127.0.0.1"), port, QByteArray(c.jobBytes, 'x')));
    EXPECT_FALSE(result.success) << c.name;
    // Compares a part of the message without regard to case, so other words around it do not
    // matter.
    EXPECT_TRUE(result.message.value_or(QString()).contains(c.message, Qt::CaseInsensitive))
        << c.name << ": " << result.message.value_or(QString()).toStdString();
    EXPECT_EQ(result.route, QStringLiteral("TCP 127.0.0.1:%1").arg(port)) << c.name;
    // Bounded by the connect, flush and close limits, with room for a loaded machine.
    EXPECT_LT(clock.elapsed(), 10'000) << c.name;
    // A job that was given up on must not be counted as a job by the printer, even if some of its
    // bytes arrived.
    EXPECT_TRUE(printer.jobs().isEmpty()) << c.name;
  }
}

TEST(TcpPrinterClientTest, APrinterThatAnswersLateWithinTheLimitPrints) {
  FakeThermalPrinter printer;
  // The delay of 200 ms is well inside the limits given to the client below, so a slow answer
  // alone must not turn into a failure.
  printer.setAnswer(FakeThermalPrinter::Answer::late, 200ms);
  const quint16 port = printer.start();
  const QByteArray job(4 * 1024 * 1024, 'y');
  const TcpPrinterClient client({.connect = 5000ms, .flush = 10'000ms, .close = 5000ms, .test = 5000ms});
  const PrinterPrintResult result = runTask(client.sendRaw(QStringLiteral("127.0.0.1"), port, job));
  EXPECT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
  // The printer takes the 4 MiB at its own pace: a loaded machine may need a while.
  ORVO_WAIT_EQ_FOR(printer.jobs().size(), 1, 30'000);
  // Ends the test when no job came, because first() must not be called on an empty list.
  ASSERT_EQ(printer.jobs().size(), 1);
  // Compares only the length; the first test already compares a job byte for byte.
  EXPECT_EQ(printer.jobs().first().size(), job.size());
}

TEST(TcpPrinterClientTest, CheckedBeforeAnyConnection) {
  const TcpPrinterClient client(kShort);
  // A host of nothing but spaces counts as missing. This result has no route, since there is no
  // address to name, while the port refusals below do carry one.
  EXPECT_EQ(runTask(client.sendRaw(QStringLiteral("  "), 9100, "x")),
            PrinterPrintResult::failure(QStringLiteral("Missing host")));
  // A stored port out of range is refused, not cut to another port (70000 would be 4464).
  for (const int port : {0, 70000}) {
    EXPECT_EQ(runTask(client.sendRaw(QStringLiteral("127.0.0.1"), port, "x")),
              PrinterPrintResult::failure(QStringLiteral("Port must be between 1 and 65535"),
                                          QStringLiteral("TCP 127.0.0.1:%1").arg(port)));
  }
  struct Case {
    QString host;
    int port;
    QString message;
  };
  // The connection test words a missing host differently from sendRaw, as a request to the person
  // filling in the form. Port 65536 is the first one above the range.
  const Case cases[] = {{QStringLiteral(" "), 9100, QStringLiteral("Enter printer IP or hostname")},
                        {QStringLiteral("127.0.0.1"), 0, QStringLiteral("Port must be between 1 and 65535")},
                        {QStringLiteral("127.0.0.1"), 65536, QStringLiteral("Port must be between 1 and 65535")}};
  for (const Case& c : cases) {
    EXPECT_EQ(runTask(client.testConnection(c.host, c.port)), PrinterConnectResult::failure(c.message)) << c.port;
  }
}

TEST(TcpPrinterClientTest, ConnectionTests) {
  FakeThermalPrinter printer;
  const quint16 port = printer.start();
  const TcpPrinterClient client(kShort);
  // Succeeds once the connection stands; no job is sent for it.
  EXPECT_EQ(runTask(client.testConnection(QStringLiteral("127.0.0.1"), port)),
            PrinterConnectResult::ok(QStringLiteral("Connected to 127.0.0.1:%1").arg(port)));
  FakeThermalPrinter off;
  off.setAnswer(FakeThermalPrinter::Answer::unreachable);
  const quint16 offPort = off.start();
  EXPECT_EQ(runTask(client.testConnection(QStringLiteral("127.0.0.1"), offPort)),
            PrinterConnectResult::failure(QStringLiteral("Connection timed out")));
  // Nothing listens on this port. Only the outcome is checked here, as the text for a refused
  // connection is covered by the sending test.
  EXPECT_FALSE(runTask(client.testConnection(QStringLiteral("127.0.0.1"), closedPort())).success);
}

class SpoolerTest : public ::testing::Test {
protected:
  // Must stay declared before spooler_, which is built from it: members are initialised in the
  // order of their declaration.
  std::shared_ptr<FakePrintQueues> queues_ = std::make_shared<FakePrintQueues>(
      QStringList{QStringLiteral("EPSON TM-T20"), QStringLiteral("Microsoft Print to PDF"), QStringLiteral("Caf\u00e9 O'Brien")});
  // Limits of 300 ms keep the test with the stalled spooler short.
  WindowsSpoolerService spooler_{queues_, {.rawJob = 300ms, .pngJob = 300ms, .listing = 300ms}};
};

TEST_F(SpoolerTest, DocumentQueuesByName) {
  struct Case {
    const char* name;
    bool document;
  };
  // The name alone decides, in any letter case and with the telling word anywhere in it, as "My
  // pdf writer" shows. A blank name is not a document queue.
  const Case cases[] = {{"Microsoft Print to PDF", true}, {"Fax", true},           {"My pdf writer", true},
                        {"Microsoft XPS Document Writer", true}, {"OneNote (Desktop)", true},
                        {"EPSON TM-T20III Receipt", false},      {"  ", false},           {"Kitchen 80mm", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsSpoolerService::isDocumentPrinter(QString::fromUtf8(c.name)), c.document) << c.name;
  }
}

TEST_F(SpoolerTest, RawBytesPngPagesAndRefusals) {
  const QByteArray raw = test::bytesOf({27, 64, 65, 10});
  const QByteArray page = pngOf(40, 20);
  // The name is trimmed before the queue is looked up, and the route shows the trimmed name.
  EXPECT_EQ(runTask(spooler_.sendRawBytes(QStringLiteral(" EPSON TM-T20 "), raw)),
            PrinterPrintResult::ok(QStringLiteral("Windows queue \"EPSON TM-T20\" (RAW)")));
  EXPECT_EQ(runTask(spooler_.sendRawBytes(QStringLiteral("Caf\u00e9 O'Brien"), raw)).success, true);
  // Given both forms, a document queue takes the page and leaves the raw bytes, and the route says
  // PNG in place of RAW.
  EXPECT_EQ(runTask(spooler_.sendRawBytes(QStringLiteral("Microsoft Print to PDF"), raw, page)),
            PrinterPrintResult::ok(QStringLiteral("Windows queue \"Microsoft Print to PDF\" (PNG)")));

  // The results are worked out while the array below is being filled, so all the refused sends
  // have already run when the recorded jobs are compared.
  struct Refusal {
    const char* name;
    PrinterPrintResult result;
    PrinterPrintResult expected;
  };
  // The PNG signature is eight bytes long, so the first seven can't pass as a PNG. "Fax" is not
  // among the fake queues either, yet the message is about the data: the payload is checked before
  // the queue is looked up.
  const Refusal refusals[] = {
      {"no queue", runTask(spooler_.sendRawBytes(QStringLiteral(" "), raw)),
       PrinterPrintResult::failure(QStringLiteral("No Windows printer queue selected"))},
      {"document queue without a page", runTask(spooler_.sendRawBytes(QStringLiteral("Microsoft Print to PDF"), raw)),
       PrinterPrintResult::failure(QStringLiteral("Microsoft Print to PDF cannot print RAW ESC/POS. Receipt will be "
                                                  "rendered from the template and sent as an image."))},
      {"seven bytes", runTask(spooler_.sendPngBytes(QStringLiteral("Fax"), page.left(7))),
       PrinterPrintResult::failure(QStringLiteral("Invalid PNG data for document printer."))},
      {"empty page", runTask(spooler_.sendPngBytes(QStringLiteral("Fax"), QByteArray())),
       PrinterPrintResult::failure(QStringLiteral("Empty PNG payload"))},
      {"unknown queue", runTask(spooler_.sendRawBytes(QStringLiteral("Bar"), raw)),
       PrinterPrintResult::failure(QStringLiteral("Print queue \"Bar\" was not found."),
                                   QStringLiteral("Windows queue \"Bar\""))},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(r.result, r.expected) << r.name;

  // Exactly the three accepted jobs, in the order they were sent, each with either bytes or pages.
  // A refused send must leave nothing in a queue.
  const QList<FakePrintQueues::Job> expected = {{QStringLiteral("EPSON TM-T20"), raw, {}},
                                                {QStringLiteral("Caf\u00e9 O'Brien"), raw, {}},
                                                {QStringLiteral("Microsoft Print to PDF"), {}, {page}}};
  EXPECT_EQ(queues_->jobs(), expected);
}

TEST_F(SpoolerTest, ASpoolerThatHangsIsGivenUpOn) {
  // The English texts are loaded first because the timeout message is compared word for word.
  TranslationLoader::instance().load(test::sourcePath(QStringLiteral("assets")));
  TranslationLoader::instance().setLanguage(TranslationLoader::kEnglish);
  queues_->setStalled(true);
  QElapsedTimer clock;
  clock.start();
  const PrinterPrintResult raw = runTask(spooler_.sendRawBytes(QStringLiteral("EPSON TM-T20"), "x"));
  const PrinterPrintResult page = runTask(spooler_.sendPngBytes(QStringLiteral("Fax"), pngOf(4, 4)));
  EXPECT_EQ(raw, PrinterPrintResult::failure(QStringLiteral("The Windows print queue did not answer in time"),
                                             QStringLiteral("Windows queue \"EPSON TM-T20\"")));
  EXPECT_FALSE(page.success);
  // A listing that runs out of time gives an empty list, so callers see no queues rather than an
  // error.
  EXPECT_TRUE(runTask(spooler_.listQueueNames()).isEmpty());
  // Three calls of at most 300 ms each take about a second; the rest is room for a slow machine.
  EXPECT_LT(clock.elapsed(), 10'000);
}

TEST_F(SpoolerTest, QueuesAreCheckedAgainstTheListIgnoringCase) {
  // The message repeats the name as it was asked for, not as the queue list spells it.
  EXPECT_EQ(runTask(spooler_.verifyQueue(QStringLiteral("epson tm-t20"))),
            PrinterConnectResult::ok(QStringLiteral("Queue \"epson tm-t20\" is ready")));
  // A document queue is accepted too, but the message says that the receipt will be printed as an
  // image.
  EXPECT_EQ(runTask(spooler_.verifyQueue(QStringLiteral("Microsoft Print to PDF"))),
            PrinterConnectResult::ok(
                QStringLiteral("Queue \"Microsoft Print to PDF\" is ready (document/PDF — receipt prints as image)")));
  EXPECT_EQ(runTask(spooler_.verifyQueue(QStringLiteral("Bar"))),
            PrinterConnectResult::failure(QStringLiteral("Printer \"Bar\" was not found in Windows")));
  EXPECT_EQ(runTask(spooler_.verifyQueue(QStringLiteral(" "))),
            PrinterConnectResult::failure(QStringLiteral("Select a Windows printer")));
  // The check relies on the list of queues, so when the listing fails, a queue that exists is also
  // reported as not found.
  queues_->setFailure(QStringLiteral("spooler stopped"));
  EXPECT_EQ(runTask(spooler_.verifyQueue(QStringLiteral("EPSON TM-T20"))),
            PrinterConnectResult::failure(QStringLiteral("Printer \"EPSON TM-T20\" was not found in Windows")));
}

class ReceiptTransportTest : public SpoolerTest {
protected:
  // This spooler shares queues_ with the base class, so jobs sent through the transport show up
  // there. It is built without the short limits, so stalling the queues in these tests would make
  // them wait for the default ones.
  PosReceiptTransport transport_{std::make_shared<WindowsSpoolerService>(queues_),
                                 std::make_shared<TcpPrinterClient>(kShort)};
};

TEST_F(ReceiptTransportTest, EachKindGoesItsOwnWay) {
  FakeThermalPrinter printer;
  const QByteArray bytes = test::bytesOf({27, 64, 66, 10});
  const SavedPrinterDevice queue = printerOf(PrinterConnectionKind::usb, QStringLiteral("EPSON TM-T20"));
  // A page is offered along with the bytes, but this is not a document queue, so the recorded job
  // has the bytes and no page.
  EXPECT_TRUE(runTask(transport_.sendRaw(queue, bytes, pngOf(2, 2))).success);
  EXPECT_EQ(queues_->jobs().last(), (FakePrintQueues::Job{QStringLiteral("EPSON TM-T20"), bytes, {}}));
  EXPECT_TRUE(runTask(transport_.sendRaw(tcpAt(printer.start()), bytes, pngOf(2, 2))).success);
  ORVO_WAIT_EQ(printer.jobs().size(), 1);
  EXPECT_EQ(printer.jobs().first(), bytes);  // the page never goes over TCP

  // The two kinds that can't print here are refused with a result whose route names the kind, and
  // the bytes go neither to a queue nor to a socket.
  EXPECT_EQ(runTask(transport_.sendRaw(printerOf(PrinterConnectionKind::bluetooth, QStringLiteral("BT")), bytes)),
            PrinterPrintResult::failure(QStringLiteral("Bluetooth printing is supported on Android builds only."),
                                        QStringLiteral("Bluetooth")));
  EXPECT_EQ(runTask(transport_.sendRaw(printerOf(PrinterConnectionKind::internal, QStringLiteral("In")), bytes)),
            PrinterPrintResult::failure(QStringLiteral("Built-in printing is supported on Android builds only."),
                                        QStringLiteral("Built-in")));
}

TEST_F(ReceiptTransportTest, ChecksByKind) {
  SavedPrinterDevice bluetooth = printerOf(PrinterConnectionKind::bluetooth, QStringLiteral("BT"));
  EXPECT_EQ(runTask(transport_.verify(bluetooth)),
            PrinterConnectResult::failure(QStringLiteral("Enter Bluetooth address or device name")));
  bluetooth.host = QStringLiteral("AA:BB:CC:00:11:22");
  // Only the presence of an address is checked. Success here means that the printer may be saved,
  // not that it was reached.
  EXPECT_EQ(runTask(transport_.verify(bluetooth)),
            PrinterConnectResult::ok(QStringLiteral("Saved (Bluetooth prints on Android builds)")));
  // A built-in printer has no address to fill in, so it passes as it is.
  EXPECT_EQ(runTask(transport_.verify(printerOf(PrinterConnectionKind::internal, QStringLiteral("In")))),
            PrinterConnectResult::ok(QStringLiteral("Saved (built-in prints on Android builds)")));
  EXPECT_TRUE(runTask(transport_.verify(printerOf(PrinterConnectionKind::usb, QStringLiteral("EPSON TM-T20")))).success);
  SavedPrinterDevice noHost = printerOf(PrinterConnectionKind::tcp, QStringLiteral("Net"));
  // The same message as from the client's own connection test.
  EXPECT_EQ(runTask(transport_.verify(noHost)),
            PrinterConnectResult::failure(QStringLiteral("Enter printer IP or hostname")));
}

TEST_F(ReceiptTransportTest, TheArabicTestPageOfANetworkPrinterIsPrinterBytesOnly) {
  FakeThermalPrinter printer;
  // Named like a document queue: a TCP printer still gets bytes, never a page.
  const SavedPrinterDevice device = tcpAt(printer.start(), QStringLiteral("PDF corner"));
  const PrinterPrintResult result = runTask(transport_.printArabicTest(device, ArabicPrintMode::image));
  ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
  ORVO_WAIT_EQ(printer.jobs().size(), 1);
  const QString label = QStringLiteral("TCP · 127.0.0.1:%1").arg(device.port);
  // Builds the page again from the same label, mode and paper width and expects identical bytes.
  // The label must therefore be spelled exactly as the transport writes it, with the port that the
  // fake printer was given.
  EXPECT_EQ(printer.jobs().first(), runTask(ArabicPrintTestBuilder::build(label, ArabicPrintMode::image, device.paperWidth)));
  test::saveEscPosPreview(printer.jobs().first(), 576, QStringLiteral("arabic-test-page-over-tcp"));

  const SavedPrinterDevice pdf = printerOf(PrinterConnectionKind::usb, QStringLiteral("Microsoft Print to PDF"));
  // The text mode is asked for, but a document queue can't print raw bytes, so the test page still
  // arrives as one picture.
  EXPECT_TRUE(runTask(transport_.printArabicTest(pdf, ArabicPrintMode::text)).success);
  ASSERT_FALSE(queues_->jobs().isEmpty());
  EXPECT_EQ(queues_->jobs().last().pages.size(), 1);
}

TEST(BluetoothPrinterClientTest, TheInnerPrinterOfSunmiDevices) {
  struct Case {
    const char* name;
    const char* address;
    bool inner;
  };
  // Either the address or the name is enough. Addresses match whatever the separators and with or
  // without the leading zero, so "0-11-22-33-44-55" equals "00:11:22:33:44:55", while a last part
  // of 56 does not match. Names match with or without the space and in any letter case.
  const Case cases[] = {{"Printer", "0-11-22-33-44-55", true},  {"Printer", "00:11:22:33:44:55", true},
                        {"My InnerPrinter", "", true},          {" inner printer ", "AA:BB", true},
                        {"Counter", "00:11:22:33:44:56", false}, {"Counter", "", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(BluetoothPrinterClient::isSunmiVirtualInnerPrinterName(QString::fromUtf8(c.name), QString::fromUtf8(c.address)),
              c.inner)
        << c.name << " " << c.address;
  }
}

TEST(PngPagePainterTest, PagesFitTheBoundsAtTheTopAndCentred) {
  struct Case {
    QRect bounds;
    QSize image;
    QRect placed;
  };
  // The image is scaled by the smaller of the two ratios and centred across, but stays at the top.
  // For the taller one 300 / 1200 = 0.25, so the width is 576 x 0.25 = 144 and the left edge 10 +
  // (600 - 144) / 2 = 238. Without bounds the centring still applies, (0 - 100) / 2 = -50. In the
  // last case the height would be 0.1 and is raised to 1.
  const Case cases[] = {
      {{0, 0, 800, 1000}, {400, 200}, {0, 0, 800, 400}},      // wider: fills the width
      {{10, 20, 600, 300}, {576, 1200}, {238, 20, 144, 300}},  // taller: fills the height, centred across
      {{0, 0, 0, 0}, {100, 50}, {-50, 0, 100, 50}},           // no bounds: the image's own size
      {{0, 0, 300, 300}, {3000, 1}, {0, 0, 300, 1}},          // never thinner than one dot
  };
  for (const Case& c : cases) EXPECT_EQ(pngPagePlacement(c.bounds, c.image), c.placed) << c.image.width();

  QImage sheet(300, 400, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  // The 100 x 50 page is scaled by 3 to 300 x 150, so row 10 below lies on the page and row 200 on
  // bare paper.
  paintPngPages(painter, QRect(0, 0, 300, 400), {pngOf(100, 50)}, [] { return false; });
  // The painter has to end before the pixels are read and before a second painter opens on the
  // same image, as an image takes one active painter at a time.
  painter.end();
  EXPECT_EQ(sheet.pixelColor(150, 10), QColor(Qt::black));
  EXPECT_EQ(sheet.pixelColor(150, 200), QColor(Qt::white));
  QPainter second(&sheet);
  // Data that can't be read as an image ends in an exception, not in a blank page that would pass
  // for a printed one.
  EXPECT_ANY_THROW(paintPngPages(second, QRect(0, 0, 300, 400), {QByteArray("not a png")}, [] { return true; }));
}

}  // namespace
}  // namespace orvo
