/*
 * Pins the static helpers of PosPrintBlockUtils that turn loosely typed template JSON into text,
 * alignment, sizes, borders and fixed-width lines. The same setting may arrive as a number, a
 * string, a localized object or a value under "meta", so many tests are tables of input shapes
 * with the expected reading. The layout tests chain two steps: parseTableCells normalizes the
 * cells, then formatTableLine or formatTableLines places them on a line of given width. No state
 * is carried between calls.
 */
#include <gtest/gtest.h>

#include "core/printing/pos_print_block_utils.h"
#include "printing_test_helpers.h"

namespace orvo {
namespace {

using test::json;
using U = PosPrintBlockUtils;

TEST(PrintBlockReadersTest, CellTextReadsEveryShapeOfText) {
  struct Case {
    const char* value;
    std::optional<QString> expected;
  };
  // 0 and false are real text, while null, blanks and an empty list give nothing. List entries are
  // trimmed, empty ones left out and the rest joined by line breaks. English comes before Arabic,
  // an empty "text" falls through to "label", and "lang" by itself is not text.
  const Case cases[] = {
      {"0", QStringLiteral("0")},
      {"false", QStringLiteral("false")},
      {"[]", std::nullopt},
      {"\"  \"", std::nullopt},
      {"null", std::nullopt},
      {"[\" a \", \"\", 3]", QStringLiteral("a\n3")},
      {R"({"en": "Total", "ar": "الإجمالي"})", QStringLiteral("Total\nالإجمالي")},
      {R"({"rtl": " مرحبا "})", QStringLiteral("مرحبا")},
      {R"({"text": "", "label": "Label"})", QStringLiteral("Label")},
      {R"({"lang": "ar", "text": ""})", std::nullopt},
      {R"({"other": 1})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(U::cellText(json(c.value)), c.expected) << c.value;
}

TEST(PrintBlockReadersTest, AlignmentSizeAndWeight) {
  // Words match in any case and "Centre" is accepted. An unknown word such as "justify" yields the
  // fallback passed by the caller.
  EXPECT_EQ(U::cellTextAlign(json("\"Centre\"")), LayoutAlign::center);
  EXPECT_EQ(U::cellTextAlign(json("\"justify\""), LayoutAlign::right), LayoutAlign::right);
  EXPECT_EQ(U::cellPosAlign(json("\"left\""), PosAlign::center), PosAlign::center);  // no word for left
  // The alignment under "meta" wins over the one on the block itself.
  EXPECT_EQ(U::blockPosAlign(json(R"({"align": "right", "meta": {"align": "center"}})")), PosAlign::center);
  // Only a numeric size makes a block big; the string "20" does not.
  EXPECT_FALSE(U::blockBig(json(R"({"size": "20"})")));
  EXPECT_TRUE(U::blockBig(json(R"({"size": 20})")));
  EXPECT_TRUE(U::blockBig(json(R"({"meta": {"double_height": true}})")));
  EXPECT_TRUE(U::blockBold(json(R"({"meta": {"bold": true}})")));
  // 30 is capped at 24, a size word is matched in any case, and a missing size gives 11.
  EXPECT_EQ(U::previewFontSizePx(json("30")), 24);
  EXPECT_EQ(U::previewFontSizePx(json("\"LARGE\"")), 15);
  EXPECT_EQ(U::previewFontSizePx(Json()), 11);
  // Preview pixels are scaled from a 220 wide preview to the 384 dots of 58 mm paper: 11 * 384 /
  // 220 = 19.2.
  EXPECT_NEAR(U::thermalFontDots(json("11"), 58), 11 * 384.0 / 220, 1e-9);
}

// Language, "dir" and the text itself all have a say. "ar" makes Latin text right to left but not
// Chinese, "auto" goes by the text, and an upper-case "RTL" is not recognized. Arabic text with a
// digit in it is expected to read as left to right, unlike purely Arabic text.
TEST(PrintBlockReadersTest, Direction) {
  EXPECT_FALSE(U::lineIsRtl(json(R"({"lang": "ar"})"), QStringLiteral("你好")));
  EXPECT_TRUE(U::lineIsRtl(json(R"({"lang": "ar"})"), QStringLiteral("Hello")));
  EXPECT_TRUE(U::lineIsRtl(json(R"({"meta": {"dir": "auto"}})"), QStringLiteral("مرحبا")));
  EXPECT_FALSE(U::lineIsRtl(json(R"({"meta": {"dir": "RTL"}})"), QStringLiteral("x")));
  EXPECT_FALSE(U::textDirectionIsRtl(QStringLiteral("الرقم 5")));
  EXPECT_TRUE(U::textDirectionIsRtl(QStringLiteral("مرحبا بكم")));
  EXPECT_TRUE(U::textDirectionIsRtl(QStringLiteral("abc"), QStringLiteral("AR")));
}

TEST(PrintBlockReadersTest, ImageQrAndBarcodeSizes) {
  // Widths stay between 48 and the full paper, 384 dots at 58 mm and 576 at 80 mm. Without a width
  // the result is 40% of the paper: 384 * 0.4 = 153.6, rounded to 154, and 576 * 0.4 = 230.4,
  // rounded to 230.
  EXPECT_EQ(U::imageTargetWidth(json(R"({"width": 1000})"), 58), 384);
  EXPECT_EQ(U::imageTargetWidth(json(R"({"width": 10})"), 58), 48);
  EXPECT_EQ(U::imageTargetWidth(json("{}"), 58), 154);
  EXPECT_EQ(U::imageTargetWidth(json("{}"), 80), 230);
  EXPECT_EQ(U::imageTargetWidth(json(R"({"size": "300"})"), 80), 576);
  EXPECT_EQ(U::qrTargetWidthDots(json(R"({"size": 1})"), 58), 92);
  EXPECT_EQ(U::qrTargetWidthDots(json(R"({"size": 20})"), 80), 307);
  EXPECT_EQ(U::qrTargetWidthDots(json("{}"), 58), 108);
  EXPECT_EQ(U::qrTargetWidthDots(json("{}"), 80), 161);
  // The format is trimmed, lowercased and stripped of "_" and "-", so " EAN_13 " and "ean13" are
  // the same. "jan13" is an alias of EAN-13, and a block that names no format gets Code 128.
  EXPECT_EQ(U::barcodeFormat(json(R"({"format": " EAN_13 "})")), QStringLiteral("ean13"));
  EXPECT_EQ(U::barcodeFormat(json(R"({"symbology": "Code-39"})")), QStringLiteral("code39"));
  EXPECT_EQ(U::barcodeForBlock(json(R"({"format": "jan13"})")), BarcodeSymbology::ean13);
  EXPECT_EQ(U::barcodeForBlock(json("{}")), BarcodeSymbology::code128);
  EXPECT_EQ(U::barcodeTargetWidthDots(58), 352);
  // Height is capped at 120, a module width of 2.9 is cut to 2, and an unreadable height falls
  // back to 50.
  EXPECT_EQ(U::barcodeTargetHeightDots(json(R"({"height": "500"})")), 120);
  EXPECT_EQ(U::barcodeModuleWidth(json(R"({"width": 2.9})")), 2);
  EXPECT_EQ(U::barcodePreviewHeight(json(R"({"height": "x"})")), 50);
}

TEST(PrintBlockReadersTest, BordersAndTheExactLayoutChoice) {
  EXPECT_TRUE(U::parseCellBorders(json(R"({"border": "SOLID"})")).any());
  // An empty "borders" object on the block still decides: the border under "meta" is not
  // consulted.
  EXPECT_FALSE(U::parseCellBorders(json(R"({"borders": {}, "meta": {"border": "solid"}})")).any());
  EXPECT_EQ(U::parseCellBorders(json(R"({"style": {"borders": {"top": true}}})")),
            (PrintTableCellBorders{true, false, false, false}));
  // The second argument is the border to assume when the cell says nothing.
  EXPECT_TRUE(U::parseCellBorders(json("{}"), true).any());
  struct Case {
    const char* blocks;
    bool exact;
  };
  // A solid border anywhere calls for the exact layout: on a table without rows, on a cell reached
  // through "lines", or on a child of a box. A dashed one does not, and "visible": false does not
  // take a border out of account.
  const Case cases[] = {
      {R"([{"type": "text", "text": "a"}])", false},
      {R"([{"type": "table", "border": 1, "rows": []}])", true},
      {R"([{"type": "Table", "rows": [{"lines": [{"cells": [{"text": "a", "border": "1"}]}]}]}])", true},
      {R"([{"type": "table", "border": "dashed", "rows": [{"cells": ["a"]}]}])", false},
      {R"([{"type": "box", "children": [{"type": "text", "borders": {"left": true}}]}])", true},
      {R"([{"type": "box", "border": true, "meta": {"visible": false}}])", true},
  };
  for (const Case& c : cases) {
    // The list needs a name because begin() and end() must belong to the same object.
    const Json list = json(c.blocks);
    EXPECT_EQ(U::previewNeedsExactPngLayout(std::vector<Json>(list.begin(), list.end())), c.exact) << c.blocks;
  }
}

TEST(PrintBlockReadersTest, TableCellsAndTextColumns) {
  // Six entries become four cells. Only a boolean true marks a skipped cell, so the empty one with
  // "skip": 1 is dropped, as is the final "". A colspan of 20 is capped at 8, and the string "3"
  // is not read as a number and gives 1.
  const QList<PrintTableCell> cells = U::parseTableCells(
      json(R"([{"text": "", "skip": true}, {"text": "", "skip": 1}, {"text": "x", "colspan": 20},
               {"text": "y", "colspan": "3"}, 7, ""])"),
      false);
  ASSERT_EQ(cells.size(), 4);
  EXPECT_TRUE(cells[0].skip);
  EXPECT_EQ(cells[1].colspan, 8);
  EXPECT_EQ(cells[2].colspan, 1);
  EXPECT_EQ(cells[3].text, QStringLiteral("7"));

  // A quantity, a name over two columns and a total on a 48-character line: 9, 15, 24.
  const QString line = U::formatTableLine(
      U::parseTableCells(json(R"(["2", {"text": "Shawarma", "colspan": 2}, {"text": "SAR 40.00", "align": "right"}])"),
                         false),
      48);
  EXPECT_EQ(line, QStringLiteral("2        Shawarma       ") + QStringLiteral("SAR 40.00").rightJustified(24));
  EXPECT_EQ(line.size(), 48);
  EXPECT_EQ(U::resolveColumnWidths(16), (QList<int>{7, 7, 4, 1}));
  // Cells after the fourth column are not printed.
  EXPECT_EQ(U::formatTableLine(U::parseTableCells(json(R"(["a", "b", "c", "d", "EXTRA"])"), false), 32).trimmed(),
            QStringLiteral("a      b      c   d"));
  // One cell over four columns wraps over the whole line, each line aligned as the cell says.
  const QStringList wrapped = U::formatTableLines(
      U::parseTableCells(json(R"([{"text": "one two three four five six seven eight", "colspan": 4, "align": "center"}])"),
                         false),
      16);
  // When the padding is odd the extra space goes to the right: "one two three" is 13 characters,
  // leaving 3 spaces, 1 before and 2 after.
  EXPECT_EQ(wrapped, (QStringList{QStringLiteral(" one two three  "), QStringLiteral(" four five six  "),
                                  QStringLiteral("  seven eight   ")}));
}

TEST(PrintBlockReadersTest, WordWrapCutsLongWordsAndKeepsLeadingSpaces) {
  // The four leading spaces count towards the width, so "    abc" takes 7 of 8 and "defgh" moves
  // down, where "defgh ij" fills the line exactly. A word longer than the line is cut into full
  // pieces, and blank text gives no lines at all.
  EXPECT_EQ(U::wrapWords(QStringLiteral("    abc defgh ij"), 8),
            (QStringList{QStringLiteral("    abc"), QStringLiteral("defgh ij")}));
  EXPECT_EQ(U::wrapWords(QStringLiteral("abcdefghijkl"), 5),
            (QStringList{QStringLiteral("abcde"), QStringLiteral("fghij"), QStringLiteral("kl")}));
  EXPECT_EQ(U::wrapText(QStringLiteral("  "), 10), QStringList());
}

// A key and value line keeps every character of the amount: the label gives up room instead.
TEST(PrintBlockReadersTest, KeyValueLineNeverCutsTheFrontOfAnAmount) {
  struct Case {
    QString key;
    QString value;
    int width;
    QString expected;
  };
  // In the second case the amount takes 16 of 32 characters, so the label is cut to 15 and one
  // space. In the third the amount takes 30, which leaves no room for a label, so it moves to its
  // own line, right-aligned. If either side is empty, the other is returned without padding.
  const Case cases[] = {
      {QStringLiteral("Subtotal"), QStringLiteral("SAR 45.22"), 32,
       QStringLiteral("Subtotal") + QString(10, QLatin1Char(' ')) + QStringLiteral("     SAR 45.22")},
      {QStringLiteral("A key of twenty-five char"), QStringLiteral("SAR 1,234,567.89"), 32,
       QStringLiteral("A key of twenty SAR 1,234,567.89")},
      {QStringLiteral("Total"), QStringLiteral("SAR 123,456,789,012,345,678.99"), 32,
       QStringLiteral("Total\n  SAR 123,456,789,012,345,678.99")},
      {QString(), QStringLiteral("v"), 32, QStringLiteral("v")},
      {QStringLiteral("k"), QString(), 32, QStringLiteral("k")},
  };
  for (const Case& c : cases) {
    const QString line = U::kvLine(c.key, c.value, c.width);
    EXPECT_EQ(line, c.expected);
    EXPECT_TRUE(line.endsWith(c.value)) << line.toStdString();
  }
}

TEST(PrintBlockReadersTest, RowBoldAndCellSize) {
  // Bold on the value alone makes the whole row bold, but the string "true" does not count as
  // bold.
  EXPECT_TRUE(U::rowBold(json(R"({"value": {"text": "1", "bold": true}})"), false));
  EXPECT_FALSE(U::rowBold(json(R"({"bold": "true"})"), false));
  // Cell sizes, unlike block sizes, may be numeric strings. Fractions are cut off, and a missing
  // size gives the fallback.
  EXPECT_EQ(U::cellSize(json("\"18\""), 14), 18);
  EXPECT_EQ(U::cellSize(json("16.7"), 14), 16);
  EXPECT_EQ(U::cellSize(Json(), 12), 12);
}

}  // namespace
}  // namespace orvo
