/*
 * Encodes tagged receipt text and reads the ESC/POS job back with the test decoder, so that
 * expectations can be written as readable lines. One helper keeps the text and feed entries of a
 * job, and a second one also drops the two feeds that close it. The same markup goes through the
 * styled and plain readings too, which keep the text but leave out blank lines. Bytes are compared
 * directly where the frame of the job matters: its start, its margins and its cut.
 */
#include <gtest/gtest.h>

#include "core/printing/esc_pos_tagged_text.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"

namespace orvo {
namespace {

using test::bytesOf;
using test::decimal;

// The printed lines of a job, as the decoder reads them: "TEXT <align>[ bold] <w>x<h> <text>" and "FEED n".
QStringList printed(const QByteArray& job, int dots = 576) {
  QStringList lines;
  for (const QString& entry : test::decodeEscPos(job, dots).transcript) {
    if (entry.startsWith(QStringLiteral("TEXT")) || entry.startsWith(QStringLiteral("FEED"))) lines << entry;
  }
  return lines;
}

// The lines of a job between its top feeds and its closing feeds.
QStringList body(const QString& text, EscPosTaggedText::Margins margins = {}) {
  // The 80 mm paper matches the decoder's default of 576 dots. Two entries come off the end
  // because the bottom margin is a feed of its own, written even when it is 0.
  QStringList lines = printed(EscPosTaggedText::encode(text, margins, 80));
  lines.removeLast();  // the footer's feed
  lines.removeLast();  // the bottom margin
  return lines;
}

TEST(TaggedTextTest, LineMarkup) {
  struct Case {
    QString line;
    QString printed;
    std::optional<ReceiptStyledLine> styled;
  };
  // An alignment tag counts in capitals at the start of the line; elsewhere, or in small letters,
  // it prints as text. Font sizes are held between 1 and 8, so 12 gives 8x8 and 0 gives 1x1, and
  // "big" means 2. A second font element and an unpaired closing tag stay in the text as written.
  const Case cases[] = {
      {QStringLiteral("[C]<b>SALES</b>"), QStringLiteral("TEXT center bold 1x1 SALES"),
       ReceiptStyledLine{QStringLiteral("SALES"), true, ReceiptLineAlign::center}},
      {QStringLiteral("[c]<b>SALES</b>"), QStringLiteral("TEXT left bold 1x1 [c]SALES"),
       ReceiptStyledLine{QStringLiteral("[c]SALES"), true, ReceiptLineAlign::left}},
      {QStringLiteral("[R]Total  12.00"), QStringLiteral("TEXT right 1x1 Total  12.00"),
       ReceiptStyledLine{QStringLiteral("Total  12.00"), false, ReceiptLineAlign::right}},
      {QStringLiteral("Cash [C] 5"), QStringLiteral("TEXT left 1x1 Cash [C] 5"),
       ReceiptStyledLine{QStringLiteral("Cash [C] 5"), false, ReceiptLineAlign::left}},
      {QStringLiteral("[L]<FONT SIZE='BIG'>Total</font>"), QStringLiteral("TEXT left 2x2 Total"),
       ReceiptStyledLine{QStringLiteral("Total"), false, ReceiptLineAlign::left}},
      {QStringLiteral("[L]<font size=12>Total</font>"), QStringLiteral("TEXT left 8x8 Total"),
       ReceiptStyledLine{QStringLiteral("Total"), false, ReceiptLineAlign::left}},
      {QStringLiteral("[L]<font size=\"0\">Total</font>"), QStringLiteral("TEXT left 1x1 Total"),
       ReceiptStyledLine{QStringLiteral("Total"), false, ReceiptLineAlign::left}},
      {QStringLiteral("[L]<font size=3>A</font> <font size=2>B</font>"), QStringLiteral("TEXT left 3x3 A <font size=2>B</font>"),
       ReceiptStyledLine{QStringLiteral("A <font size=2>B</font>"), false, ReceiptLineAlign::left}},
      {QStringLiteral("[L]a</b>"), QStringLiteral("TEXT left 1x1 a</b>"),
       ReceiptStyledLine{QStringLiteral("a</b>"), false, ReceiptLineAlign::left}},
      {QStringLiteral("[R]"), QStringLiteral("FEED 1"), std::nullopt},
      {QStringLiteral("[C]<b> </b>"), QStringLiteral("FEED 1"), std::nullopt},
      {QStringLiteral("   "), QStringLiteral("FEED 1"), std::nullopt},
      {QString(), QStringLiteral("FEED 1"), std::nullopt},
  };
  for (const Case& c : cases) {
    // A line with nothing visible still takes up paper as a feed of one line, while the styled
    // reading gives no entry for it.
    EXPECT_EQ(body(c.line), QStringList{c.printed}) << c.line.toStdString();
    const QList<ReceiptStyledLine> styled = EscPosTaggedText::toStyledLines(c.line);
    if (c.styled) {
      EXPECT_EQ(styled, QList<ReceiptStyledLine>{*c.styled}) << c.line.toStdString();
    } else {
      EXPECT_TRUE(styled.isEmpty()) << c.line.toStdString();
    }
  }
}

TEST(TaggedTextTest, LeftLinesAreIndentedByTheMargins) {
  const QString text = QStringLiteral("[L]Cash\n[C]Mid\n[R]End\n  Own blanks");
  // The left margin yields to the right one: of 48 columns, 14 blanks and a right margin of 10
  // leave 24 for the text. Blanks typed in the line come on top, 14 + 2 = 16, and centred or
  // right-aligned lines get no indent.
  EXPECT_EQ(body(text, {.left = 30, .right = 10}),
            (QStringList{QStringLiteral("TEXT left 1x1 ") + QString(14, u' ') + QStringLiteral("Cash"),
                         QStringLiteral("TEXT center 1x1 Mid"), QStringLiteral("TEXT right 1x1 End"),
                         QStringLiteral("TEXT left 1x1 ") + QString(16, u' ') + QStringLiteral("Own blanks")}));
  EXPECT_EQ(body(QStringLiteral("[L]Cash"), {.left = 5, .right = 40}), QStringList{QStringLiteral("TEXT left 1x1 Cash")});
}

TEST(TaggedTextTest, ALineOfArabicOnlyPrintsAQuestionMarkIndented) {
  const QString arabic = QStringLiteral("[L]<b>مبيعات نقدية</b>");
  // The decoder puts one blank before the text, so the four blanks here are that one and the
  // margin of 3.
  EXPECT_EQ(body(arabic, {.left = 3}), QStringList{QStringLiteral("TEXT left bold 1x1    ?")});
  EXPECT_EQ(body(arabic), QStringList{QStringLiteral("TEXT left bold 1x1 ?")});
  EXPECT_EQ(body(QStringLiteral("[L]Cash مبيعات"), {.left = 2}), QStringList{QStringLiteral("TEXT left 1x1   Cash ")});
  EXPECT_EQ(EscPosTaggedText::toPlainLines(arabic), QStringList{QStringLiteral("مبيعات نقدية")});
}

TEST(TaggedTextTest, AJobStartsWithItsTopFeedsAndEndsWithItsBottomFeedAndCut) {
  const QByteArray job = EscPosTaggedText::encode(QStringLiteral("[L]A"), {.top = 2, .bottom = 0}, 58);
  // The top margin is sent as separate one-line feeds, here two, but the bottom margin as a single
  // feed with its count.
  EXPECT_TRUE(job.startsWith(bytesOf({27, 64, 27, 97, 0, 29, 76, 0, 0, 27, 100, 1, 27, 100, 1}))) << decimal(job);
  EXPECT_TRUE(job.endsWith(bytesOf({27, 100, 0, 27, 100, 3, 29, 86, 65, 16}))) << decimal(job);
  const QByteArray capped = EscPosTaggedText::encode(QStringLiteral("[L]A"), {.top = 99, .bottom = 99}, 80);
  // Both margins stop at 30. The count matches whole entries, so the closing "FEED 30" is not
  // among them.
  EXPECT_EQ(printed(capped).count(QStringLiteral("FEED 1")), 30);
  EXPECT_TRUE(capped.endsWith(bytesOf({27, 100, 30, 27, 100, 3, 29, 86, 65, 16}))) << decimal(capped);
}

TEST(TaggedTextTest, CarriageReturnsAreIgnored) {
  EXPECT_EQ(EscPosTaggedText::toPlainLines(QStringLiteral("[C]A\r\n\r\n[L]B\r")),
            (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

}  // namespace
}  // namespace orvo
