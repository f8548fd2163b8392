// Texts from outside (product names, notes, customers, template texts) that hold printer commands: each
// place where such a text becomes printer bytes prints what is readable of it and sends no command of its
// own, while the commands the program writes itself (styles, feeds, the cut) stay.
#include <gtest/gtest.h>

#include "core/models/daily_sales_summary_payload.h"
#include "core/printing/arabic_esc_pos_text.h"
#include "core/printing/barcode_esc_pos_raster.h"
#include "core/printing/daily_sales_summary_receipt.h"
#include "core/printing/esc_pos_generator.h"
#include "core/printing/esc_pos_tagged_text.h"
#include "core/printing/kitchen_slip_esc_pos_encoder.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "core/printing/qr_esc_pos_raster.h"
#include "core/printing/session_summary_receipt.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

// One text with commands in it and the two forms it may print in. The name only labels a failed
// check.
struct Hostile {
  const char* name;
  QString text;
  QString oneLine;    // printed where the text is one line (a name, a key, a table cell)
  QStringList lines;  // printed where the layout keeps the text's lines (a text block, a header)
};

// What is left of ESC p 0 25 250: the ESC, the NUL and the 25 are control characters and go, while
// "p" and U+00FA (250) are readable and stay as plain text.
const QString kBurger = QStringLiteral("Burgerp\u00fa");

// The expected values fix the cleaning rules: a control character vanishes without leaving a gap,
// but a tab, a line break and U+0085 become one space where the text is a single line. CR LF
// counts as one break, not two. QStringLiteral takes its length from the literal, so a text with a
// NUL inside is not cut short there.
const Hostile kHostile[] = {
    {"ESC p: the drawer kick", QStringLiteral(u"Burger\u001bp\u0000\u0019\u00fa"), kBurger, {kBurger}},
    {"GS V: a cut, and DLE", QStringLiteral(u"Fries\u001dVA\u0010!"), QStringLiteral("FriesVA!"),
     {QStringLiteral("FriesVA!")}},
    {"DLE EOT: a status request", QStringLiteral(u"Tea\u0010\u0004\u0001"), QStringLiteral("Tea"), {QStringLiteral("Tea")}},
    {"FS &: the multi-byte mode", QStringLiteral(u"Cola\u001c&"), QStringLiteral("Cola&"), {QStringLiteral("Cola&")}},
    {"NUL", QStringLiteral(u"Ri\u0000ce"), QStringLiteral("Rice"), {QStringLiteral("Rice")}},
    {"DEL and C1 controls", QStringLiteral(u"Ju\u007fi\u009bce\u0085Box"), QStringLiteral("Juice Box"),
     {QStringLiteral("Juice Box")}},
    {"a tab", QStringLiteral(u"Caf\u00e9\tLatte"), QStringLiteral(u"Caf\u00e9 Latte"), {QStringLiteral(u"Caf\u00e9 Latte")}},
    {"CR LF", QStringLiteral(u"Extra\r\ncheese"), QStringLiteral("Extra cheese"),
     {QStringLiteral("Extra"), QStringLiteral("cheese")}},
    {"LF", QStringLiteral(u"Extra\ncheese"), QStringLiteral("Extra cheese"), {QStringLiteral("Extra"), QStringLiteral("cheese")}},
};

// Covers the controls below 0x20, then DEL and the C1 range as one block from 0x7F to 0x9F.
// Letters such as U+00E9 lie above it and pass.
bool hasControl(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); });
}

// What a printer makes of a job: the lines it prints, and what in it is not a command the program writes
// (an unknown command, a cut too many, the multi-byte mode in a job without Arabic, a control character
// printed as text).
struct Printed {
  QStringList lines;
  // Empty for a job that passes; each entry says what was found, so a failed comparison shows the
  // cause.
  QStringList strays;
};

// Decodes the job for a 576-dot line and gathers everything the caller did not announce. Pass the
// exact number of cuts the job should make, and multiByte only where UTF-8 lines are expected.
Printed printedBy(const QByteArray& job, int cuts, bool multiByte = false) {
  const test::EscPosDecoded decoded = test::decodeEscPos(job, 576);
  Printed printed;
  printed.lines = decoded.textLines;
  for (const QString& command : decoded.unknown) printed.strays << QStringLiteral("unknown ") + command;
  // A missing cut is reported just like an extra one: a job expected to cut once that never cuts
  // gives "0 cuts".
  if (decoded.cuts != cuts) printed.strays << QStringLiteral("%1 cuts").arg(decoded.cuts);
  for (const QString& entry : decoded.transcript) {
    if (!entry.startsWith(QStringLiteral("TEXT"))) continue;
    // A control character that is no part of a known command can end up inside printed text, where
    // the list of unknown commands would not show it.
    if (hasControl(entry)) printed.strays << QStringLiteral("control in ") + entry;
    if (!multiByte && entry.contains(QStringLiteral(" utf8 "))) printed.strays << QStringLiteral("multi-byte ") + entry;
  }
  return printed;
}

// Runs the encoder to its end at 80 mm. The blocks must be a JSON array; an empty one gives a job
// with nothing but what the printer's config adds. Tests that read Arabic words back pass the text
// mode.
QByteArray encodeTemplate(const Json& blocks, ArabicPrintMode mode = ArabicPrintMode::image, PrinterConfig config = {}) {
  PosTemplatePreview preview;
  for (const Json& block : blocks) preview.blocks.push_back(block);
  return test::runTask(PosTemplateHybridEscPosEncoder::encode(preview, mode, config, 80));
}

// A std::string carries its own length, so a NUL inside the text reaches the JSON value instead of
// ending it.
std::string utf8(const QString& text) { return text.toStdString(); }

TEST(PrinterTextControlsTest, PrinterTextAndArabicLines) {
  const QString tea = QStringLiteral("شاي ");
  for (const Hostile& h : kHostile) {
    EscPosGenerator generator(80);
    // A single generator line has no cut of its own, hence the 0. The template and tagged text
    // jobs further down end with one.
    const Printed line = printedBy(generator.text(h.text, {PosAlign::center, true}), 0);
    EXPECT_EQ(line.lines, QStringList{h.oneLine}) << h.name;
    EXPECT_EQ(line.strays, QStringList{}) << h.name;

    // The Arabic word in front makes this a multi-byte line, so UTF-8 text is allowed here. The
    // hostile part must still come out as it does in the plain line.
    const Printed arabic = printedBy(ArabicEscPosText::encodeLine(generator, tea + h.text, PosAlign::right), 0, true);
    EXPECT_EQ(arabic.lines, QStringList{tea + h.oneLine}) << h.name;
    EXPECT_EQ(arabic.strays, QStringList{}) << h.name;
  }
}

TEST(PrinterTextControlsTest, TaggedTextLines) {
  for (const Hostile& h : kHostile) {
    // Only the first line gets the [L] tag. When the text has a line break, the second line goes
    // without a tag and must still be printed as a line of its own.
    const Printed job = printedBy(EscPosTaggedText::encode(QStringLiteral("[L]") + h.text, {}, 80), 1);
    EXPECT_EQ(job.lines, h.lines) << h.name;
    EXPECT_EQ(job.strays, QStringList{}) << h.name;
  }
  // A line of nothing but commands is an empty line.
  const Printed blank = printedBy(EscPosTaggedText::encode(QStringLiteral(u"[C]<b>\u001b\u0000\u0019</b>\nEnd"), {}, 80), 1);
  // The emptied line does not appear among the decoded text lines, so only "End" is left to
  // compare.
  EXPECT_EQ(blank.lines, QStringList{QStringLiteral("End")});
}

TEST(PrinterTextControlsTest, TemplateBlocksAndThePrintersHeader) {
  const QString arabicName = QStringLiteral("شاي ");
  for (const Hostile& h : kHostile) {
    // A text block keeps its line breaks, so it is held against lines and not against oneLine.
    const Printed text = printedBy(encodeTemplate(Json::array({{{"type", "text"}, {"text", utf8(h.text)}}})), 1);
    EXPECT_EQ(text.lines, h.lines) << h.name;
    EXPECT_EQ(text.strays, QStringList{}) << h.name;

    const Printed keyValue = printedBy(
        encodeTemplate(Json::array({{{"type", "key_value"}, {"key", utf8(h.text)}, {"value", utf8(h.text)}}})), 1);
    // Key and value share one printed row, so a line break left in either would give a second
    // line. The assertion also keeps first() from being called on an empty list.
    ASSERT_EQ(keyValue.lines.size(), 1) << h.name;
    // The two ends are checked separately because the gap between key and value depends on the
    // paper width.
    EXPECT_TRUE(keyValue.lines.first().startsWith(h.oneLine)) << h.name;
    EXPECT_TRUE(keyValue.lines.first().endsWith(h.oneLine)) << h.name;
    EXPECT_EQ(keyValue.strays, QStringList{}) << h.name;

    // The hostile text stands in a narrow header cell and in a wide body cell. Only the body cell
    // is compared word for word; for the header cell the line count and the strays have to do.
    const Json table{{"type", "table"},
                     {"header", {{"cells", Json::array({{{"text", "Item"}, {"colspan", 3}}, {{"text", utf8(h.text)}}})}}},
                     {"rows", Json::array({{{"cells", Json::array({{{"text", utf8(h.text)}, {"colspan", 3}},
                                                                   {{"text", "2"}, {"align", "right"}}})}}})}};
    const Printed rows = printedBy(encodeTemplate(Json::array({table})), 1);
    // One line for the header row and one for the body row: a line break inside a cell must not
    // add a third.
    ASSERT_EQ(rows.lines.size(), 2) << h.name;
    EXPECT_TRUE(rows.lines[1].startsWith(h.oneLine)) << h.name;
    EXPECT_TRUE(rows.lines[1].endsWith(QStringLiteral(" 2"))) << h.name;
    EXPECT_EQ(rows.strays, QStringList{}) << h.name;

    PrinterConfig config;
    config.header = h.text;
    config.headerAlignment = QStringLiteral("left");
    // With no blocks in the template, the printer's own header is the only text, so the lines can
    // be compared exactly.
    const Printed header = printedBy(encodeTemplate(Json::array(), ArabicPrintMode::image, config), 1);
    EXPECT_EQ(header.lines, h.lines) << h.name;
    EXPECT_EQ(header.strays, QStringList{}) << h.name;

    // Arabic sent as UTF-8 lines by a printer in the text mode.
    const Printed arabic = printedBy(
        encodeTemplate(Json::array({{{"type", "text"}, {"text", utf8(arabicName + h.text)}}}), ArabicPrintMode::text), 1, true);
    // The Arabic word goes in front of the first line only. For the CR LF text the result is the
    // word with "Extra" on one line, then "cheese" alone on the next.
    QStringList expected = h.lines;
    expected.first().prepend(arabicName);
    EXPECT_EQ(arabic.lines, expected) << h.name;
    EXPECT_EQ(arabic.strays, QStringList{}) << h.name;
  }
}

// Puts all the texts into one job, so that a command left over from one block would also show in
// what follows it.
TEST(PrinterTextControlsTest, AReceiptOfEveryTextPrintsItsWordsAndOneCut) {
  Json blocks = Json::array();
  for (const Hostile& h : kHostile) {
    blocks.push_back({{"type", "key_value"}, {"key", utf8(h.text)}, {"value", "1.00"}});
    blocks.push_back({{"type", "text"}, {"text", utf8(QStringLiteral("شاي ") + h.text)}, {"align", "center"}});
  }
  const QByteArray job = encodeTemplate(blocks, ArabicPrintMode::text);
  test::saveEscPosPreview(job, 576, QStringLiteral("texts-holding-printer-commands"));
  const Printed printed = printedBy(job, 1, true);
  EXPECT_EQ(printed.strays, QStringList{});
  // Nine texts give nine key and value rows and nine text blocks, 18 lines. The CR LF and LF texts
  // each take a second line in their text block, which makes 20. A new text with a line break in
  // kHostile changes the 2.
  EXPECT_EQ(printed.lines.size(), 2 * static_cast<qsizetype>(std::size(kHostile)) + 2);
}

TEST(PrinterTextControlsTest, KitchenTicketsKeepEachValueOnItsLine) {
  Product product;
  product.id = QStringLiteral("1");
  // The slip is line-based text in which "---" separates sections and "total:" starts a field.
  // With its line breaks kept, this name would end the item section and set the total to 99.
  product.name = QStringLiteral(u"Burger\n---\ntotal:99\u001bp");
  CartLineFoodOptions options;
  options.flatAddons = {CartFlatAddon{QStringLiteral(u"Cheese\u001dVA")}};
  options.note = QStringLiteral(u"no\r\nonion\t");
  KitchenSlipHeader header;
  header.reference = QStringLiteral("R-1");
  header.orderTypeLabel = QStringLiteral("Takeaway");
  header.statusTitle = QStringLiteral("New Order");
  header.timeLabel = QStringLiteral("05/03/2025 14:07:09");
  header.customer = QStringLiteral(u"Ann\u0000\nLee");
  const CartLine line{.id = QStringLiteral("l"), .product = product, .foodOptions = options};
  // Builds the slip and parses it back, so the checks see what a reader of the slip gets, not just
  // the text that was written.
  const std::optional<ParsedKitchenSlipV2> slip = parseKitchenSlipV2(buildKitchenSlipV2FromDeltas({{line, 2}}, header));
  ASSERT_TRUE(slip);
  // Breaks become spaces and the words between them stay, so "---" and "total:99" are now harmless
  // parts of the item's name. The note also loses the tab at its end.
  EXPECT_EQ(slip->itemLines, (QStringList{QStringLiteral("2 x Burger --- total:99p"), QStringLiteral("+ 1 x CheeseVA"),
                                          QStringLiteral("+ NOTE: no onion")}));
  EXPECT_EQ(slip->cust, QStringLiteral("Ann Lee"));
  // The quantity from the delta, not the 99 from the product name.
  EXPECT_EQ(slip->total, QStringLiteral("2"));

  // A ticket kept from before may still hold them: the page never draws them.
  const std::optional<ParsedKitchenSlipV2> kept = parseKitchenSlipV2(QStringLiteral(
      u"__KOT_V2__\ntitle:New\u001b Order\nkot:K\u00007\ncust:A\tB\n---\n1 x Tea\u001dV\u0001\n---\ntotal:1"));
  ASSERT_TRUE(kept);
  // This slip did not go through the builder, so the cleaning has to happen between parsing and
  // drawing. The tab in the customer becomes a space, while the NUL in the order number simply
  // goes.
  const KitchenSlipDrawing drawing = KitchenSlipEscPosEncoder::drawingOf(*kept);
  EXPECT_EQ(drawing.title, QStringLiteral("New Order"));
  EXPECT_EQ(drawing.tableLine, QStringLiteral("Order No :K7"));
  EXPECT_EQ(drawing.customer, QStringLiteral("A B"));
  EXPECT_EQ(drawing.itemLines, QStringList{QStringLiteral("1 x TeaV")});
  const Printed job = printedBy(KitchenSlipEscPosEncoder::encode(*kept, KotFontSizes{}, 0, 0, 80), 1);
  // The ticket is sent as a drawing, not as characters, so there are no text lines to read back.
  // Its words are checked on the drawing above.
  EXPECT_EQ(job.lines, QStringList{});
  EXPECT_EQ(job.strays, QStringList{});
}

// In tagged text a tag such as [C] sets the alignment at the start of a line. A value that kept
// its line break could therefore begin a line of its own with its own layout.
TEST(PrinterTextControlsTest, SummaryValuesStayOnTheirTaggedLine) {
  CashMovement movement;
  movement.id = 1;
  movement.type = QStringLiteral("pay_in");
  movement.amount = 5;
  movement.note = QStringLiteral(u"Float\n[C]TIP\u001bp");
  SessionSummaryPrintInput input;
  input.movements = {movement};
  const QString session = session_summary::buildSessionSummaryTaggedText(input);
  // Only the break and the ESC are gone. The [C] stays as readable text, because in the middle of
  // a line it starts nothing.
  EXPECT_TRUE(session.contains(QStringLiteral("Float [C]TIPp  SAR 5.00</b>\n"))) << session.toStdString();

  const std::optional<QString> fromApi = session_summary::buildSessionSummaryTaggedTextFromApiPrint(
      test::json(R"({"title": "Shift\n[C]<b>X", "sections": [{"title": "Sales", "lines": [{"label": "Cash\r\nin", "value": "5"}]}]})"),
      7);
  ASSERT_TRUE(fromApi);
  // The builder's own [C]<b> opens the line and its </b> closes it; the tags inside the title
  // remain where they were, on that same line.
  EXPECT_TRUE(fromApi->startsWith(QStringLiteral("[C]<b>Shift [C]<b>X</b>\n"))) << fromApi->toStdString();
  EXPECT_TRUE(fromApi->contains(QStringLiteral("[L]<b>Cash in: 5</b>\n"))) << fromApi->toStdString();

  DailySalesSummaryPayload payload = pickDailySalesSummaryPayload(Json::object());
  payload.cashier = QStringLiteral("Amal\n[C]Boss");
  payload.sections = {{QStringLiteral("Payments"), {{QStringLiteral("Cash\ndrawer"), QStringLiteral(u"5.00\u001dVA")}}}};
  const QString daily = daily_summary::buildDailySalesSummaryTaggedText(payload, 32, QStringLiteral("Branch"),
                                                                        QStringLiteral("Cashier"), QStringLiteral("2025-03-05"),
                                                                        QStringLiteral("Morning"));
  EXPECT_TRUE(daily.contains(QStringLiteral("[L]: Amal [C]Boss\n"))) << daily.toStdString();
  // The row fills the 32 columns asked for: "Cash drawer" takes 11 and "5.00VA" takes 6, which
  // leaves 15 spaces. The padding is right only if it is worked out after the control character
  // has been removed.
  EXPECT_TRUE(daily.contains(QStringLiteral("[L]Cash drawer") + QString(15, u' ') + QStringLiteral("5.00VA\n")))
      << daily.toStdString();
  // Both summaries are joined before encoding, so they make one job with one cut.
  const Printed job = printedBy(EscPosTaggedText::encode(session + daily, {}, 80), 1);
  EXPECT_EQ(job.strays, QStringList{});
}

// A barcode or QR code the printer draws itself counts its data in its command: data longer than the
// count can say would run on as commands, so it is refused (and the block then prints nothing).
TEST(PrinterTextControlsTest, PrinterBarcodesRefuseDataTheirCountCannotSay) {
  // The count is one byte, so 255 is the most it can say. The code set prefix "{B" counts too: 2 +
  // 253 = 255 fits, and one more character makes 256.
  EXPECT_NO_THROW(EscPosBarcode::make(EscPosBarcodeType::code128, QStringLiteral("{B") + QString(253, u'A')));
  EXPECT_THROW(EscPosBarcode::make(EscPosBarcodeType::code128, QStringLiteral("{B") + QString(254, u'A')),
               EscPosEncodingError);
  EscPosGenerator generator(80);
  // This count has two bytes and includes three bytes of the command besides the data: 65532 + 3 =
  // 65535 still fits, while 65533 + 3 would wrap round to 0.
  EXPECT_NO_THROW(generator.qrCode(QString(65532, u'A'), PosAlign::center, 6));
  EXPECT_THROW(generator.qrCode(QString(65533, u'A') + QStringLiteral(u"\u001dVA"), PosAlign::center, 6), EscPosEncodingError);
}

// The same from a template: a barcode or QR block whose data is too long to draw and too long for the
// printer's own command prints nothing, so none of the data (here a drawer pulse) reaches the printer.
TEST(PrinterTextControlsTest, TemplateBarcodesAndQrCodesTooLongForTheirCountPrintNothing) {
  const std::string pulse = "\x1bp\x00\x19\xfa";
  struct Case {
    const char* type;
    std::string data;
  };
  // The barcode sizes lie above the 255 of a one-byte count, with 256 as the first that no longer
  // fits. The QR size lies above the 65535 of a two-byte count.
  const Case cases[] = {
      {"barcode", std::string(300, 'A') + pulse},
      {"barcode", std::string(256, 'A')},
      {"qr", std::string(70000, 'A') + pulse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " of " + std::to_string(c.data.size()) + " bytes");
    const Json block{{"type", c.type}, {"text", c.data}};
    EscPosGenerator generator(80);
    // Calls the block encoders directly, so the bytes searched below come from this one block,
    // without a header or a cut around it.
    const QByteArray out = std::string(c.type) == "qr" ? QrEscPosRaster::encodeBlock(generator, block, 80)
                                                       : BarcodeEscPosRaster::encodeBlock(generator, block, 80);
    EXPECT_FALSE(out.contains(QByteArray("\x1bp", 2)));
    // Looks for ten letters in a row, because a single byte 65 could also be a parameter of a
    // command.
    EXPECT_FALSE(out.contains(QByteArray(10, 'A')));
  }
}

}  // namespace
}  // namespace orvo
