/*
 * Measures drawn receipt and kitchen ticket pages by their width, height and ink, and printer jobs
 * by their bytes. Most of the kitchen tests start from one sample ticket. It goes either through a
 * drawing to the PNG renderer, or to the ESC/POS encoder, whose job is decoded again or compared
 * at its two ends. The styled-text tests need no ticket: they try the line rules on plain strings
 * first, then look for the effect of those rules in the pixels of a rendered page.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "core/printing/kitchen_slip_esc_pos_encoder.h"
#include "core/printing/receipt_png_renderer.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"

namespace orvo {
namespace {

using test::bytesOf;
using test::decimal;

// Bytes that do not decode as PNG leave a null image of width 0, so a failed rendering shows up as
// a wrong width in the tests that check it.
QImage imageOf(const QByteArray& png) {
  QImage image;
  image.loadFromData(png, "PNG");
  return image;
}

// Grey 127 is ink and 128 is paper, so the soft edges of drawn glyphs count only where they are
// dark enough.
bool isInk(QRgb pixel) { return qGray(pixel) < 128; }

// The leftmost and rightmost columns with ink in the rows [top, bottom).
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom) {
  // Both start outside the image, so rows without ink give {width, -1}, a left beyond the right,
  // which no inked row can give.
  int left = image.width();
  int right = -1;
  for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!isInk(image.pixel(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return {left, right};
}

// The item lines cover an item, an add-on, an indented note and an Arabic name, so a job made from
// this ticket has to carry both scripts.
ParsedKitchenSlipV2 ticket() {
  return ParsedKitchenSlipV2{QStringLiteral("New Order"),
                             QStringLiteral("R-17"),
                             QStringLiteral("Dine In"),
                             QString(),
                             QStringLiteral("05 Mar 2025, 14:07:09"),
                             QString(),
                             {QStringLiteral("2 x Tea"), QStringLiteral("+ 1 x Milk"), QStringLiteral("  + NOTE: less sugar"),
                              QStringLiteral("1 x شاورما دجاج")},
                             QStringLiteral("3")};
}

TEST(KitchenTicketPageTest, WidthsAndSizesByPaper) {
  struct Case {
    int mm;
    int pageWidth;
    int rasterDots;
  };
  // At 70 mm the two widths differ: the PNG page keeps the 576 dots of 80 mm paper, while the
  // printer job carries a raster of 504.
  const Case cases[] = {{58, 384, 384}, {70, 576, 504}, {80, 576, 576}};
  for (const Case& c : cases) {
    const QImage page = imageOf(ReceiptPngRenderer::renderKitchenSlip(KitchenSlipEscPosEncoder::drawingOf(ticket()), {}, c.mm));
    EXPECT_EQ(page.width(), c.pageWidth) << c.mm;
    const test::EscPosDecoded decoded =
        test::decodeEscPos(KitchenSlipEscPosEncoder::encode(ticket(), {}, 0, 0, c.mm), c.rasterDots);
    // The ticket goes out as a single image, Arabic line included. The checks after this one
    // describe that raster, so the test stops here if the count is wrong.
    ASSERT_EQ(decoded.rasters, 1) << c.mm;
    EXPECT_TRUE(decoded.textLines.isEmpty()) << c.mm;  // never printer text
    EXPECT_TRUE(decoded.transcript.join(u'\n').contains(QStringLiteral("RASTER center %1x").arg(c.rasterDots))) << c.mm;
  }

  struct Size {
    KotLineStyle style;
    bool narrow;
    double px;
  };
  // The same style can depend on the paper: {1, false} gives 18 px, but 16 px when narrow.
  const Size sizes[] = {{{8, true}, false, 84}, {{1, false}, true, 16}, {{1, false}, false, 18}, {{3, true}, true, 48}};
  for (const Size& s : sizes) EXPECT_EQ(ReceiptPngRenderer::kotFontPx(s.style, s.narrow), s.px) << s.style.size;
}

TEST(KitchenTicketPageTest, EmptyPartsAddNothing) {
  KitchenSlipDrawing full = KitchenSlipEscPosEncoder::drawingOf(ticket());
  full.customer = QStringLiteral("Sara");
  KitchenSlipDrawing bare = full;
  // Three blanks stand for a customer with no visible text, as opposed to the time below, which is
  // truly empty.
  bare.customer = QStringLiteral("   ");
  bare.time.clear();
  const QImage withAll = ReceiptPngRenderer::drawKitchenSlip(full, {}, 80);
  test::savePreviewImage(withAll, QStringLiteral("kitchen-ticket-addons-arabic-80mm"));
  const QImage without = ReceiptPngRenderer::drawKitchenSlip(bare, {}, 80);
  EXPECT_LT(without.height(), withAll.height());

  KitchenSlipDrawing noItems;
  noItems.total = QStringLiteral("0");
  // The fixed parts come to 18 + 24 + 24 + 18 = 84 dots; a page above that has room left for the
  // total line.
  const QImage empty = ReceiptPngRenderer::drawKitchenSlip(noItems, {}, 58);
  // Margins, two rules and the total line.
  EXPECT_GT(empty.height(), 18 + 24 + 24 + 18);
  EXPECT_EQ(KitchenSlipEscPosEncoder::drawingOf(ticket()).tableLine, QStringLiteral("Order No :R-17"));
}

TEST(KitchenTicketPageTest, AddOnAndNoteLinesUseTheAddOnStyle) {
  // With a much larger item style, add-on lines stay as small as the add-on style makes them.
  KotFontSizes fonts;
  // The two drawings differ only in their single item line, so the difference in height comes from
  // the style chosen for it. The add-on line begins with blanks before its plus sign and must
  // still be recognised.
  fonts.item = {6, true};
  fonts.addon = {1, false};
  KitchenSlipDrawing drawing;
  drawing.total = QStringLiteral("1");
  drawing.itemLines = {QStringLiteral("  + 1 x Milk")};
  const int addonHeight = ReceiptPngRenderer::drawKitchenSlip(drawing, fonts, 80).height();
  drawing.itemLines = {QStringLiteral("1 x Milk")};
  const int itemHeight = ReceiptPngRenderer::drawKitchenSlip(drawing, fonts, 80).height();
  EXPECT_GT(itemHeight, addonHeight + 50);
}

TEST(KitchenTicketPageTest, MarginsFeedAroundTheJob) {
  struct Case {
    int top;
    int bottom;
    QByteArray start;
    QByteArray end;
  };
  // A top margin feeds before the printer is initialised (27 64). With no bottom margin the job
  // feeds 3 lines and then cuts; with one, the cut comes first and the margin's feed after it,
  // where 45 goes out as 30.
  const Case cases[] = {
      {0, 0, bytesOf({27, 64}), bytesOf({27, 100, 3, 29, 86, 65, 16})},
      {2, 0, bytesOf({27, 100, 2, 27, 64}), bytesOf({27, 100, 3, 29, 86, 65, 16})},
      {0, 45, bytesOf({27, 64}), bytesOf({29, 86, 65, 16, 27, 100, 30})},
  };
  for (const Case& c : cases) {
    const QByteArray job = KitchenSlipEscPosEncoder::encode(ticket(), {}, c.top, c.bottom, 80);
    EXPECT_TRUE(job.startsWith(c.start)) << c.top << ": " << decimal(job.left(8));
    EXPECT_TRUE(job.endsWith(c.end)) << c.bottom << ": " << decimal(job.right(8));
  }
}

TEST(StyledTextPageTest, LinesRulesAndColumns) {
  struct Rule {
    QString text;
    bool rule;
  };
  // Different dash characters may be mixed and blanks around them are ignored, but one letter
  // makes the line text, and blanks alone are no rule.
  const Rule rules[] = {{QStringLiteral("-----"), true}, {QStringLiteral(" ==__—– "), true},
                        {QStringLiteral("--a--"), false}, {QStringLiteral("   "), false}};
  for (const Rule& r : rules) EXPECT_EQ(ReceiptPngRenderer::isRuleLine(r.text), r.rule) << r.text.toStdString();

  using Columns = std::optional<std::pair<QString, QString>>;
  struct Split {
    QString text;
    Columns columns;
  };
  // A run of several blanks separates the columns, while single blanks stay inside them, as in
  // "Cash sales" and "1,250.00 SAR". Blanks at the start do not create an empty left column, and
  // those at the end are dropped.
  const Split splits[] = {
      {QStringLiteral("Cash  12.00"), std::make_pair(QStringLiteral("Cash"), QStringLiteral("12.00"))},
      {QStringLiteral("Cash sales   1,250.00 SAR  "), std::make_pair(QStringLiteral("Cash sales"), QStringLiteral("1,250.00 SAR"))},
      {QStringLiteral("Cash 12.00"), std::nullopt},
      {QStringLiteral("   12.00"), std::nullopt},
  };
  for (const Split& s : splits) EXPECT_EQ(ReceiptPngRenderer::splitColumns(s.text), s.columns) << s.text.toStdString();

  struct Width {
    int mm;
    int width;
  };
  // Unlike the kitchen page, this one is 504 dots wide at 70 mm. An empty list of lines still
  // gives a valid page.
  for (const Width& w : {Width{58, 384}, Width{70, 504}, Width{80, 576}}) {
    const QImage page = imageOf(ReceiptPngRenderer::renderStyledTextLines({}, w.mm, 14));
    EXPECT_EQ(page.width(), w.width) << w.mm;
    EXPECT_GT(page.height(), 32) << w.mm;  // one blank line between the paddings
  }
}

TEST(StyledTextPageTest, AValueColumnEndsAtTheRightEdge) {
  // Two blanks between the label and the value make this line eligible for splitting; the last
  // argument of the renderer decides whether it is split.
  const QList<ReceiptStyledLine> lines = {{QStringLiteral("Cash  12.00"), false, ReceiptLineAlign::left}};
  const QImage split = imageOf(ReceiptPngRenderer::renderStyledTextLines(lines, 80, 30, true));
  const auto [left, right] = inkColumns(split, 0, split.height());
  EXPECT_LT(left, 20);
  // 576 - 10 - 8 = 558: the 8 dots allow for the value's last glyph not filling its space up to
  // the content's edge.
  EXPECT_GT(right, 576 - 10 - 8);  // the content ends 10 dots from the edge
  // Pure black and white.
  for (int y = 0; y < split.height(); ++y) {
    for (int x = 0; x < split.width(); ++x) {
      const int grey = qGray(split.pixel(x, y));
      // An assertion, so the first grey pixel ends the test instead of reporting one failure for
      // each such pixel.
      ASSERT_TRUE(grey == 0 || grey == 255) << x << "," << y;
    }
  }

  const QImage whole = imageOf(ReceiptPngRenderer::renderStyledTextLines(lines, 80, 14, false));
  // Half of the page is 288 dots; a value set at the right edge would put ink far beyond that.
  EXPECT_LT(inkColumns(whole, 0, whole.height()).second, 576 / 2);  // drawn as one text from the left
}

TEST(StyledTextPageTest, SolidBlackLeavesBytesItCannotReadAlone) {
  // Input that does not decode as an image comes back byte for byte, not as an empty result.
  EXPECT_EQ(ReceiptPngRenderer::solidBlack(QByteArray("not a png")), QByteArray("not a png"));
}

}  // namespace
}  // namespace orvo
