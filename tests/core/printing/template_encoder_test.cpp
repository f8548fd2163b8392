/*
 * Builds template blocks from short JSON texts, encodes them for 58 or 80 mm paper and checks the
 * finished ESC/POS job. A job is read in one of three ways: as raw bytes without its frame, as the
 * plain text lines the decoder finds, or as the full transcript with alignment, scale and rasters.
 * The tests go from the empty frame through each kind of block to tables and totals, where columns
 * and amounts must stay in place. Arabic runs through them as a second axis, since it is either
 * drawn as a raster or sent as UTF-8 text.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::bytesOf;
using test::decimal;
using test::json;

// Resets the printer, aligns left and sets the left margin to 0, so that nothing left over from an
// earlier job shifts this one.
const QByteArray kPreamble = bytesOf({27, 64, 27, 97, 0, 29, 76, 0, 0});
// Feeds three lines and then cuts; the configured bottom feed comes just before these bytes.
const QByteArray kFooter = bytesOf({27, 100, 3, 29, 86, 65, 16});

// Each element of the JSON array becomes one block, in order. The encoder is a coroutine, so the
// task is run to its end here and the tests can stay synchronous.
QByteArray encode(const char* blocks, int paper = 80, ArabicPrintMode mode = ArabicPrintMode::image,
                  PrinterConfig config = {}) {
  PosTemplatePreview preview;
  for (const Json& block : json(blocks)) preview.blocks.push_back(block);
  return test::runTask(PosTemplateHybridEscPosEncoder::encode(preview, mode, config, paper));
}

// The bytes between the preamble and the bottom feed.
QByteArray body(const QByteArray& job) {
  EXPECT_TRUE(job.startsWith(kPreamble));
  EXPECT_TRUE(job.endsWith(kFooter));
  // The last 3 bytes taken off are the bottom feed, 27 100 n. Top margin feeds and a header would
  // still be in the result, so callers use this with a default configuration.
  return job.mid(kPreamble.size(), job.size() - kPreamble.size() - kFooter.size() - 3);
}

QStringList encodedLines(const QByteArray& job, int paper = 80) {
  // A character of normal width is 12 dots wide: 384 dots hold 32 columns and 576 hold 48, the
  // widths that the expected lines below rest on.
  return test::decodeEscPos(job, paper == 58 ? 384 : 576).textLines;
}

QStringList transcript(const QByteArray& job) { return test::decodeEscPos(job, 576).transcript; }

TEST(TemplateEncoderTest, EmptyTemplateIsTheFrameWithHeaderAndFooter) {
  // With no blocks and no margins the bottom feed is still written, with a count of 0.
  EXPECT_EQ(encode("[]"), kPreamble + bytesOf({27, 100, 0}) + kFooter);
  PrinterConfig config;
  config.marginTop = 2;
  config.marginBottom = 40;
  config.header = QStringLiteral("  Welcome  ");
  config.footer = QStringLiteral("Bye");
  config.footerAlignment = QStringLiteral("left");
  config.marginLeft = 2;
  const QByteArray job = encode("[]", 80, ArabicPrintMode::image, config);
  // Two one-line feeds make the top margin of 2, and the left margin is set to 0 again after them.
  // The configured margin of 2 shows up as blanks in front of the left-aligned footer instead,
  // while the header is trimmed and gets none.
  EXPECT_TRUE(job.startsWith(kPreamble + bytesOf({27, 100, 1, 27, 100, 1, 29, 76, 0, 0})));
  EXPECT_EQ(encodedLines(job), (QStringList{QStringLiteral("Welcome"), QStringLiteral("  Bye")}));
  // The bottom margin of 40 is held at 30.
  EXPECT_TRUE(job.endsWith(bytesOf({27, 100, 30}) + kFooter));
}

TEST(TemplateEncoderTest, BlockDispatchAndVisibility) {
  struct Case {
    const char* blocks;
    QStringList lines;
  };
  // A block is hidden by the boolean false, not by the string "false". The type is matched without
  // regard to case but not trimmed, so " separator " falls back to text, as a missing or unknown
  // type does. An empty text gives way to the title, and an unknown separator style to dashes. A
  // key/value line splits 48 columns into 27 and 21.
  const Case cases[] = {
      {R"([{"type": "text", "text": "shown", "meta": {"visible": "false"}},
           {"type": "text", "text": "hidden", "meta": {"visible": false}}])",
       {QStringLiteral("shown")}},
      {R"([{"type": "SEPARATOR"}])", {QString(48, QLatin1Char('-'))}},
      {R"([{"type": " separator ", "text": "as text"}])", {QStringLiteral("as text")}},
      {R"([{"type": "notice", "text": "", "title": "Title"}])", {QStringLiteral("Title")}},
      {R"([{"text": "no type"}])", {QStringLiteral("no type")}},
      {R"([{"type": "separator", "style": "dotted"}])", {QString(48, QLatin1Char('.'))}},
      {R"([{"type": "separator", "style": "Dots"}])", {QString(48, QLatin1Char('-'))}},
      {R"([{"type": "key-value", "key": {"text": "Ref", "bold": true}, "value": {"text": "D-17"}}])",
       {QStringLiteral("Ref") + QString(24, QLatin1Char(' ')) + QStringLiteral("D-17").rightJustified(21)}},
  };
  for (const Case& c : cases) EXPECT_EQ(encodedLines(encode(c.blocks)), c.lines) << c.blocks;
}

TEST(TemplateEncoderTest, LineBreaksMarginsAndWrapping) {
  // Each text line first moves to position 0 and leaves the multi-byte character mode (28 46). The
  // empty line between A and B becomes a feed of one line, not a text line without characters.
  EXPECT_EQ(decimal(body(encode(R"([{"type": "text", "text": "A\n\nB"}])"))),
            "27 36 0 0 28 46 65 10 27 100 1 27 36 0 0 28 46 66 10");
  PrinterConfig margins;
  margins.marginLeft = 4;
  // The margin of 4 leaves 28 of 32 columns. Five words take 24 characters and a sixth would make
  // 29, so the text breaks there. The blanks go before the first line; the wrapped one starts at
  // the edge.
  EXPECT_EQ(encodedLines(encode(R"([{"type": "text", "text": "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj"}])", 58,
                           ArabicPrintMode::image, margins)),
            (QStringList{QStringLiteral("    aaaa bbbb cccc dddd eeee"), QStringLiteral("ffff gggg hhhh iiii jjjj")}));
  margins.marginLeft = 20;
  margins.marginRight = 20;
  // Margins of 20 on both sides would leave 8 of 48 columns, but the separator keeps 16 characters
  // and is not indented.
  EXPECT_EQ(encodedLines(encode(R"([{"type": "separator"}])", 80, ArabicPrintMode::image, margins)),
            (QStringList{QString(16, QLatin1Char('-'))}));
  // Size 20 prints at double width, which halves the 32 columns to 16, so 26 letters split into 16
  // and 10.
  EXPECT_EQ(encodedLines(encode(R"([{"type": "text", "text": "abcdefghijklmnopqrstuvwxyz", "size": 20}])", 58)),
            (QStringList{QStringLiteral("abcdefghijklmnop"), QStringLiteral("qrstuvwxyz")}));
  // A word longer than the line is cut at the column limit: 40 digits give 32 and 8.
  EXPECT_EQ(encodedLines(encode(R"([{"type": "text", "text": "0123456789012345678901234567890123456789"}])", 58)),
            (QStringList{QStringLiteral("01234567890123456789012345678901"), QStringLiteral("23456789")}));
}

TEST(TemplateEncoderTest, ArabicGoesAsTextLinesOrRasters) {
  const char* arabic = R"([{"type": "text", "text": "مرحبا بكم", "align": "center"}])";
  const QByteArray asText = encode(arabic, 80, ArabicPrintMode::text);
  // In text mode the centred line turns on the multi-byte mode (28 38) before its UTF-8 bytes,
  // where a Latin line turns it off.
  EXPECT_EQ(body(asText), bytesOf({29, 76, 0, 0}).left(0) + bytesOf({27, 97, 1, 28, 38}) +
                              QStringLiteral("مرحبا بكم").toUtf8() + bytesOf({10}));
  const QStringList image = transcript(encode(arabic, 80, ArabicPrintMode::image));
  // In image mode the line must become exactly one raster, with no copy of it sent as text.
  EXPECT_TRUE(image.filter(QStringLiteral("RASTER center")).size() == 1) << image.join('|').toStdString();
  EXPECT_TRUE(image.filter(QStringLiteral("utf8")).isEmpty());
  // A Latin text whose block is Arabic is drawn too.
  EXPECT_FALSE(transcript(encode(R"([{"type": "text", "text": "Total", "lang": "ar"}])")).filter("RASTER").isEmpty());
  // The header's Arabic is drawn even in text mode.
  PrinterConfig config;
  config.header = QStringLiteral("مطعم");
  EXPECT_FALSE(transcript(encode("[]", 80, ArabicPrintMode::text, config)).filter("RASTER").isEmpty());
}

// Header and footer wrap at the paper's own line, not at 48 characters on 58 mm paper.
TEST(TemplateEncoderTest, HeaderAndFooterWrapAtThePapersColumns) {
  PrinterConfig config;
  config.header = QStringLiteral("Orvo Coffee Roasters - King Fahd Road Branch 12");
  config.footer = QStringLiteral("Thank you for visiting, we hope to see you again soon");
  for (const int paper : {58, 80}) {
    const QStringList lines = encodedLines(encode("[]", paper, ArabicPrintMode::image, config), paper);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) EXPECT_LE(line.size(), paper == 58 ? 32 : 48) << line.toStdString();
  }
  // On 58 mm paper the header has 47 characters and the footer 53, so each needs two lines of at
  // most 32.
  EXPECT_EQ(encodedLines(encode("[]", 58, ArabicPrintMode::image, config), 58).size(), 4);
}

TEST(TemplateEncoderTest, SpacerBoxAndImageBlocks) {
  struct Case {
    const char* block;
    std::string body;
  };
  // A height of 30 feeds 3 lines, and 1000 is held at 20. A height given as a string is not read
  // as a number and feeds one line. An image with a blank address adds no bytes.
  const Case cases[] = {
      {R"([{"type": "spacer", "height": 30}])", "27 100 3"},
      {R"([{"type": "spacer", "height": "30"}])", "27 100 1"},
      {R"([{"type": "spacer", "height": 1000}])", "27 100 20"},
      {R"([{"type": "image", "url": " "}])", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decimal(body(encode(c.block))), c.body) << c.block;
  // A box with a solid border is drawn whole as one raster. Without a border its text stays text,
  // between two rules that are 2 dots high and as wide as the paper.
  EXPECT_EQ(transcript(encode(R"([{"type": "box", "text": "Hi", "border": "solid"}])")).filter("RASTER").size(), 1);
  const QStringList plain = transcript(encode(R"([{"type": "box", "text": "Hi"}])"));
  EXPECT_EQ(plain.filter(QRegularExpression("^(RASTER|TEXT)")),
            (QStringList{QStringLiteral("RASTER left 576x2"), QStringLiteral("TEXT center 1x1 Hi"),
                         QStringLiteral("RASTER left 576x2")}));
}

TEST(TemplateEncoderTest, TablesInTextColumns) {
  // Rows may carry their cells directly or inside "lines", and a cell may be a plain string. The
  // note of 20 characters is centred over all 32 columns, hence its 6 leading blanks. The last row
  // holds a blank cell and prints nothing.
  const QByteArray job = encode(R"([{"type": "table",
      "header": {"cells": [{"text": "Qty"}, {"text": "Item", "colspan": 2}, {"text": "Total", "align": "right"}]},
      "rows": [{"cells": ["2", {"text": "Tea", "colspan": 2}, {"text": "10.00", "align": "right"}]},
               {"lines": [{"cells": [{"text": "Note for the kitchen", "colspan": 4, "align": "center"}]}]},
               {"cells": [{"text": " ", "skip": false}]}]}])",
                                58);
  // Columns of 7, 7, 4 and 14 characters; the name spans the second and third.
  EXPECT_EQ(encodedLines(job, 58),
            (QStringList{QStringLiteral("Qty    Item       ") + QStringLiteral("Total").rightJustified(14),
                         QStringLiteral("2      Tea        ") + QStringLiteral("10.00").rightJustified(14),
                         QStringLiteral("      Note for the kitchen")}));
  // A header without rows adds nothing: the job is as long as that of an empty template.
  EXPECT_TRUE(encode(R"([{"type": "table", "header": {"columns": ["A"]}, "rows": []}])").size() ==
              encode("[]").size());
  // The titles under "columns" may mix strings and objects. Here they print with one blank between
  // them, not spread over the paper.
  EXPECT_EQ(encodedLines(encode(R"([{"type": "table", "header": {"columns": ["Qty", {"text": "Item"}]},
                              "rows": [{"cells": ["1"]}]}])")),
            (QStringList{QStringLiteral("Qty Item"), QStringLiteral("1")}));
}

// A drawn row keeps its columns in their order under the header: the quantity stays at the left even when
// the name is Arabic.
TEST(TemplateEncoderTest, ArabicRowsOfTextColumnsKeepTheirColumnOrder) {
  const QByteArray job = encode(R"([{"type": "table", "rows": [{"cells": ["2", {"text": "شاي كرك", "lang": "ar"}]}]}])");
  const test::EscPosDecoded decoded = test::decodeEscPos(job, 576);
  test::savePreviewImage(decoded.page, QStringLiteral("arabic-row-text-columns-80"));
  // One raster means that the whole row was drawn together; the scan below relies on this.
  ASSERT_EQ(decoded.rasters, 1);
  QList<bool> dark(576, false);
  for (int x = 0; x < 576; ++x) {
    // A column of dots counts as dark if at least one of its pixels has ink, which reduces the
    // picture to the horizontal spread of the row.
    for (int y = 0; y < 60; ++y) dark[x] = dark[x] || qGray(decoded.page.pixel(x, y)) < 128;  // above the cut
  }
  const int first = static_cast<int>(dark.indexOf(true));
  ASSERT_GE(first, 0);
  // The "2" is a narrow mark followed by the blank columns of its cell.
  for (int x = first + 16; x < first + 40; ++x) EXPECT_FALSE(dark[x]) << x;
}

// Every row of text columns and every key/value row prints on one line with its amount, whatever the
// printer's margins and however its Arabic goes out.
TEST(TemplateEncoderTest, RowsKeepTheirAmountOnTheirOwnLine) {
  const char* blocks = R"([{"type": "table", "rows": [
      {"cells": ["2", {"text": "Tea", "colspan": 2}, {"text": "10.00", "align": "right"}]},
      {"cells": ["1", {"text": "شاي كرك", "colspan": 2}, {"text": "5.00", "align": "right"}]}]},
    {"type": "totals", "rows": [{"key": "Subtotal", "value": "SAR 45.22"}, {"key": "VAT 15%", "value": "SAR 6.78"}]}])";
  struct Case {
    int paper;
    ArabicPrintMode mode;
    int left;
    int right;
  };
  const Case cases[] = {{58, ArabicPrintMode::image, 0, 0}, {58, ArabicPrintMode::image, 2, 1},
                        {80, ArabicPrintMode::image, 4, 0}, {58, ArabicPrintMode::text, 0, 0},
                        {80, ArabicPrintMode::text, 0, 0},  {80, ArabicPrintMode::text, 3, 2}};
  for (const Case& c : cases) {
    PrinterConfig config;
    config.marginLeft = c.left;
    config.marginRight = c.right;
    const QStringList lines = encodedLines(encode(blocks, c.paper, c.mode, config), c.paper);
    // The amounts stand in print order, so that line i can be checked against amount i. The Arabic
    // row is the second of the table, which is why its 5.00 goes in at index 1 when it is sent as
    // text.
    QStringList amounts{QStringLiteral("10.00"), QStringLiteral("SAR 45.22"), QStringLiteral("SAR 6.78")};
    if (c.mode == ArabicPrintMode::text) amounts.insert(1, QStringLiteral("5.00"));  // else drawn
    const std::string label = std::to_string(c.paper) + " mm, margins " + std::to_string(c.left) + "/" +
                              std::to_string(c.right) + ", " + arabic_print_mode::storageKey(c.mode).toStdString();
    // Stops the test on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(lines.size(), amounts.size()) << label << ": " << lines.join(u'|').toStdString();
    // The indent is part of the line's text, so only the right margin is taken off: 58 mm paper
    // with a right margin of 1 leaves 31 columns.
    const int room = (c.paper == 58 ? 32 : 48) - c.right;
    for (int i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].trimmed().endsWith(amounts[i])) << label << ": " << lines[i].toStdString();
      // U+200E marks the direction of text and takes up no column, so it is not counted in the
      // width.
      EXPECT_LE(lines[i].size() - lines[i].count(QChar(0x200E)), room) << label << ": " << lines[i].toStdString();
    }
    EXPECT_TRUE(lines.front().startsWith(QString(c.left, u' ') + QStringLiteral("2 "))) << label;
  }
  // Margins wider than the paper allows still end every line at the paper's edge.
  for (const ArabicPrintMode mode : {ArabicPrintMode::image, ArabicPrintMode::text}) {
    PrinterConfig config;
    config.marginLeft = 20;
    const QStringList lines = encodedLines(encode(blocks, 58, mode, config), 58);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) EXPECT_LE(line.size() - line.count(QChar(0x200E)), 32) << line.toStdString();
  }
}

TEST(TemplateEncoderTest, BorderedTablesAreRasterRows) {
  // All four spellings ask for a border. The header and the two rows then give three rasters, one
  // for each row, as wide as the paper's 384 dots.
  for (const char* border : {"true", "1", "\"1\"", "\"SOLID\""}) {
    const std::string blocks = std::string(R"([{"type": "table", "border": )") + border +
                               R"(, "header": {"cells": ["Qty", "Item"]}, "rows": [{"cells": ["1", "Tea"]}, {"cells": ["2", "Coffee"]}]}])";
    const QStringList lines = transcript(encode(blocks.c_str(), 58));
    EXPECT_EQ(lines.filter(QStringLiteral("RASTER left 384x")).size(), 3) << border;
    EXPECT_TRUE(lines.filter(QStringLiteral("TEXT")).isEmpty()) << border;
  }
  // "dashed" does not count as a border here, so the cells still go out as text.
  EXPECT_FALSE(transcript(encode(R"([{"type": "table", "border": "dashed", "rows": [{"cells": ["1"]}]}])"))
                   .filter(QStringLiteral("TEXT")).isEmpty());
}

TEST(TemplateEncoderTest, KeyValueRowsAndTotals) {
  // A row's own size wins over the block's 14: 16 still prints at normal scale, 18 doubles it. At
  // normal scale the 32 columns split into 18 for the key and 14 for the value. The doubled row
  // puts key and value on lines of their own, although their 14 characters would fit into 16
  // columns. The empty row and the string are skipped.
  const QByteArray job = encode(R"([{"type": "totals", "size": 14, "rows": [
      {"key": "Subtotal", "value": "SAR 45.22"},
      {"key": "", "value": ""},
      "not a row",
      {"key": "Total", "value": "SAR 52.00", "size": 18},
      {"key": "Tip", "value": "1", "size": 16}]}])",
                                58);
  const QStringList lines = transcript(job);
  EXPECT_EQ(lines.filter(QStringLiteral("TEXT")),
            (QStringList{QStringLiteral("TEXT left 1x1 Subtotal") + QString(10, ' ') + QStringLiteral("     SAR 45.22"),
                         QStringLiteral("TEXT left 2x2 Total"),
                         QStringLiteral("TEXT left 2x2 SAR 52.00"),
                         QStringLiteral("TEXT left 1x1 Tip") + QString(15, ' ') + QStringLiteral("             1")}));
  // An Arabic value: one raster line in image mode, a UTF-8 line in text mode.
  const char* arabicValue = R"([{"type": "totals", "rows": [{"key": "Total", "value": "مئة ريال"}]}])";
  EXPECT_EQ(transcript(encode(arabicValue, 80, ArabicPrintMode::image)).filter("RASTER left 576x").size(), 1);
  EXPECT_EQ(transcript(encode(arabicValue, 80, ArabicPrintMode::text)).filter("utf8").size(), 1);
}

// A key/value line of a long amount keeps the whole amount on the paper.
TEST(TemplateEncoderTest, AmountsAreNeverCutAtTheFront) {
  // The key has 25 characters and the value 16, more than the 32 columns hold. The value keeps its
  // full length, beyond the usual 14 columns, so the key is what has to give way.
  const QStringList lines = encodedLines(
      encode(R"([{"type": "key_value", "key": "Amount paid by card today", "value": "SAR 1,234,567.89"}])", 58), 58);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.front().endsWith(QStringLiteral("SAR 1,234,567.89")));
  EXPECT_EQ(lines.front().size(), 32);
}

}  // namespace
}  // namespace orvo
