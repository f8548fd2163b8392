/*
 * Checks receipt blocks written as JSON from measuring to output: layout heights, drawn PNG pages,
 * printer bytes and the on-screen card. Small stateless helpers turn JSON text into block lists or
 * previews, and the renderer tests then read only the layout height or the dark pixel columns of a
 * drawn page. The page tests run the rendering tasks through runTask and pass printer jobs to
 * decodeEscPos, whose transcript, raster count and page picture are checked. Expected sizes start
 * from a page 220, 260 or 300 units wide, depending on the paper, scaled to 384 or 576 pixels.
 * Many tests also save pictures for people to look at; no assertion reads those back.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>

#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/pos_template_sections_preview.h"
#include "core/printing/print_render_error.h"
#include "core/printing/template_renderer.h"
#include "core/printing/widget_png_capture.h"
#include "printing_backend_fixture.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo {
namespace {

using test::json;

// The parsed list is held in a local because both iterators must come from the same object;
// calling json() once for begin and again for end would pair iterators of two different lists.
std::vector<Json> items(const char* blocks) {
  const Json list = json(blocks);
  return std::vector<Json>(list.begin(), list.end());
}

// Sets the blocks alone and leaves the rest of the preview at its defaults, so what a test sees
// comes from its JSON.
PosTemplatePreview previewOf(const char* blocks) {
  PosTemplatePreview preview;
  preview.blocks = items(blocks);
  return preview;
}

// Bytes that cannot be read as PNG give a null image rather than an exception, so a failed decode
// shows up in the callers as a width of 0 or a failed isNull() check.
QImage decodePng(const QByteArray& png) { return QImage::fromData(png, "png"); }

// Measures without drawing: the height is what layout() returns, in page units and not in printed
// pixels. Print capture is on unless a caller turns it off.
double pageHeight(const char* blocks, int paper = 80, bool capture = true) {
  TemplateRenderOptions options;
  options.paperWidthMm = paper;
  options.printCapture = capture;
  TemplateRenderer renderer(items(blocks), options);
  return renderer.layout();
}

// Both the box and the table carry a solid border, and the page width test first asserts that this
// receipt needs the exact PNG layout. Cells come as bare strings and as objects, and each table
// line adds up to four columns: one for the quantity, two for the item through its colspan, one
// for the total. Keep that sum equal in the header and the rows when editing.
const char* kBorderedReceipt = R"([
  {"type": "text", "text": "Orvo Coffee", "align": "center", "bold": true, "size": 18},
  {"type": "box", "text": "UNPAID BILL", "align": "center", "bold": true, "size": 24, "border": "solid"},
  {"type": "key_value", "key": "Invoice No", "value": "INV-1001"},
  {"type": "line", "style": "dashed"},
  {"type": "table", "border": "solid",
   "header": {"cells": [{"text": "Qty"}, {"text": "Item", "colspan": 2}, {"text": "Total", "align": "right"}]},
   "rows": [{"cells": ["2", {"text": "Chicken Shawarma", "colspan": 2}, {"text": "40.00", "align": "right"}]},
            {"cells": ["1", {"text": "عصير برتقال", "colspan": 2}, {"text": "12.00", "align": "right"}]}]},
  {"type": "totals", "rows": [{"label": "Total", "value": "SAR 52.00", "meta": {"bold": true}}]},
  {"type": "qr", "text": "https://orvo.test/r/1001"},
  {"type": "barcode", "text": "INV-1001"}
])";

TEST(TemplateRendererTest, ViewWidthsFollowThePaper) {
  // The pairs sit on both sides of each step: 58 is the last paper with 220 and 59 the first with
  // 260, 70 is the last with 260 and 71 the first with 300. A paper of 0 gets the narrowest page
  // instead of failing.
  for (const auto& [paper, width] : std::vector<std::pair<int, int>>{{0, 220}, {58, 220}, {59, 260}, {70, 260}, {71, 300}}) {
    EXPECT_EQ(TemplateRenderer::viewWidth(paper), width) << paper;
  }
}

TEST(TemplateRendererTest, BlocksThatDrawNothingTakeNoSpace) {
  // The empty page is measured once and subtracted from every case below, so the table lists only
  // what a block adds. Its own height is pinned separately, so a change of the insets fails here
  // and not in each case.
  const double empty = pageHeight("[]");
  EXPECT_EQ(empty, 24);  // the page's insets
  struct Case {
    const char* blocks;
    double height;  // above the empty page, -1 for "some"
  };
  // The numbers pin limits and fallbacks. A spacer of 2 grows to 4 and one of 100 shrinks to 48,
  // while the text "20" is not taken as a number and gives 8. A QR code adds 16 around its side:
  // sizes 3, 8 and 20 give 72, 112 and 160, but 0 gives 96, so it is not treated as a very small
  // size. Totals without "rows" add nothing, yet an empty "rows" list adds 8, unlike key_values,
  // where it adds 0.
  const Case cases[] = {
      {R"([{"type": "text", "text": " ", "title": ""}])", 0},
      {R"([{"type": "text", "text": "x", "meta": {"visible": false}}])", 0},
      {R"([{"type": "key_value"}])", 0},
      {R"([{"type": "key_values", "rows": []}])", 0},
      {R"([{"type": "totals"}])", 0},
      {R"([{"type": "totals", "rows": []}])", 8},
      {R"([{"type": "image", "url": "  "}])", 0},
      {R"([{"type": "image", "url": "https://orvo.test/logo.png"}])", 0},  // not preloaded, in print capture
      {R"([{"type": "barcode"}])", 0},
      {R"([{"type": "spacer", "height": 2}])", 4},
      {R"([{"type": "spacer", "height": 100}])", 48},
      {R"([{"type": "spacer", "height": "20"}])", 8},
      {R"([{"type": "line", "style": "solid"}])", 9},
      {R"([{"type": "line", "style": "dots", "meta": {"margin_top": 0}}])", 10},
      {R"([{"type": "qr", "size": 0}])", 96 + 16},
      {R"([{"type": "qr", "size": 3}])", 72 + 16},
      {R"([{"type": "qr", "size": 8, "text": "x"}])", 112 + 16},
      {R"([{"type": "qr", "meta": {"size": 20}}])", 160 + 16},
      {R"([{"type": "table", "items": [{"cells": ["a"]}]}])", 0},  // line-and-cell rows only under "rows"
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(pageHeight(c.blocks) - empty, c.height) << c.blocks;
  // A column-form table reads its rows under "items".
  EXPECT_GT(pageHeight(R"([{"type": "table", "columns": [{"key": "a", "label": "A"}], "items": [{"a": "1"}]}])"), empty);
}

// The columns in which a text is dark, at the page's own size.
QList<int> darkColumns(const char* blocks, int paper = 80, double pixelRatio = 1.0) {
  TemplateRenderOptions options;
  options.paperWidthMm = paper;
  options.printCapture = true;
  TemplateRenderer renderer(items(blocks), options);
  renderer.layout();
  // The pixel ratio scales the image, so the columns returned are page units only at 1.0. At 576 /
  // 300 = 1.92 they are printed dots, and a limit such as 150 for the middle would no longer fit.
  const QImage page = renderer.renderImage(pixelRatio);
  QList<int> columns;
  // Walks the columns from left to right and leaves each at its first dark pixel, so a column is
  // listed at most once and in rising order. Callers rely on this when they take front() as the
  // left edge of the ink and back() as the right edge. A blank page gives an empty list.
  for (int x = 0; x < page.width(); ++x) {
    for (int y = 0; y < page.height(); ++y) {
      if (qGray(page.pixel(x, y)) < 128) {
        columns << x;
        break;
      }
    }
  }
  return columns;
}

// A key and value line: the key ends at the middle, the value starts after the separator, whatever the
// script of either.
TEST(TemplateRendererTest, KeyValueLinesMeetAtTheMiddle) {
  for (const char* blocks : {R"([{"type": "key_value", "key": "Customer", "value": "Sara"}])",
                             R"([{"type": "key_value", "key": "العميل", "value": "سارة القحطاني"}])"}) {
    // At the default 80 mm the page is 300 wide, so its middle is 150. The limits of 140 and 160
    // leave ten units on either side for the separator and the shapes of the letters. The upper
    // limit of 290 shows that the value follows the separator and is not pushed to the far edge,
    // even when it is Arabic.
    const QList<int> columns = darkColumns(blocks);
    // Has to stop the test, because front() and back() must not be called on an empty list.
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_LT(columns.front(), 140) << blocks;  // the key lies left of the middle (150)
    EXPECT_GT(columns.back(), 160) << blocks;   // the value right of it
    EXPECT_LT(columns.back(), 290) << blocks;
  }
}

// The back end writes some totals rows with the key and value readers' "key": the label is still drawn,
// exactly where a "label" would be.
TEST(TemplateRendererTest, TotalsRowsShowTheirLabelUnderEitherName) {
  // The value is empty so that the label supplies the ink. Comparing whole column lists then
  // checks the wording and the position together: another text or a shifted one would darken other
  // columns.
  const QList<int> label = darkColumns(R"([{"type": "totals", "rows": [{"label": "Subtotal", "value": ""}]}])");
  ASSERT_FALSE(label.isEmpty());
  EXPECT_EQ(darkColumns(R"([{"type": "totals", "rows": [{"key": "Subtotal", "value": ""}]}])"), label);
  // A row naming both keeps "label".
  EXPECT_EQ(darkColumns(R"([{"type": "totals", "rows": [{"label": "Subtotal", "key": "VAT", "value": ""}]}])"), label);
}

// Rules are grey on screen, but on the printed page they are black: grey falls below the printer's threshold
// and the rule would vanish from the paper.
TEST(TemplateRendererTest, PrintedRulesSurviveThePrintersThreshold) {
  for (const char* style : {"solid", "dotted", "dashed"}) {
    // The string is kept in a variable so that the pointer from c_str() stays valid while
    // darkColumns reads it.
    const std::string blocks = std::string(R"([{"type": "line", "style": ")") + style + R"("}])";
    EXPECT_FALSE(darkColumns(blocks.c_str(), 80, 576.0 / 300).isEmpty()) << style;  // at the printed size
  }
}

TEST(TemplateRendererTest, HeaderOfTheColumnFormCanBeHidden) {
  // The three tables differ only in show_header, so a difference in height can come only from the
  // header line. The JSON value false removes it; the text "false" does not count as false and
  // leaves the height as it was.
  const char* shown = R"([{"type": "table", "columns": [{"key": "a", "label": "A"}], "rows": [{"a": "1"}]}])";
  const char* hidden = R"([{"type": "table", "meta": {"style": {"show_header": false}},
                            "columns": [{"key": "a", "label": "A"}], "rows": [{"a": "1"}]}])";
  const char* textFalse = R"([{"type": "table", "meta": {"style": {"show_header": "false"}},
                               "columns": [{"key": "a", "label": "A"}], "rows": [{"a": "1"}]}])";
  EXPECT_LT(pageHeight(hidden), pageHeight(shown));
  EXPECT_EQ(pageHeight(textFalse), pageHeight(shown));
}

TEST(TemplateRendererTest, SolidTablesHaveNoSpaceBetweenRows) {
  // The page height stands in for the gap between rows, which is why each table has two of them.
  // The border name is matched with its case: "SOLID" must measure the same as no border at all.
  const char* plain = R"([{"type": "table", "rows": [{"cells": ["a"]}, {"cells": ["b"]}]}])";
  const char* solid = R"([{"type": "table", "border": "solid", "rows": [{"cells": ["a"]}, {"cells": ["b"]}]}])";
  const char* upper = R"([{"type": "table", "border": "SOLID", "rows": [{"cells": ["a"]}, {"cells": ["b"]}]}])";
  EXPECT_EQ(pageHeight(upper), pageHeight(plain));  // not solid here
  EXPECT_NE(pageHeight(solid), pageHeight(plain));
}

TEST(TemplateRendererTest, ImageAddressesIncludeBoxChildrenOnce) {
  // One call covers several rules: the spaces around the first address are trimmed, which makes it
  // equal to the one inside the box, so it is listed once; "Image" counts despite its capital; the
  // text block's url is ignored. The result keeps the order of first appearance, x before y.
  EXPECT_EQ(TemplateRenderer::imageAddresses(items(R"([{"type": "logo", "url": " https://a/x.png "},
      {"type": "box", "children": [{"type": "image", "url": "https://a/x.png"}, {"type": "Image", "url": "https://a/y.png"}]},
      {"type": "text", "url": "https://a/z.png"}])")),
            (QStringList{QStringLiteral("https://a/x.png"), QStringLiteral("https://a/y.png")}));
}

TEST(TemplatePngTest, NoPrintableContentIsAnError) {
  // Written with try and catch because the message is checked too, which EXPECT_THROW cannot do.
  // FAIL() covers the case where nothing is thrown, and an exception of another type passes this
  // handler and fails the test in gtest.
  try {
    test::runTask(PosTemplatePreviewPngRenderer::render(PosTemplatePreview{}, 80));
    FAIL() << "rendered an empty preview";
  } catch (const PrintRenderError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("No printable content for this invoice."));
  }
}

// A bordered template goes the PNG way: 576 pixels wide at 80 mm (and 70 mm), 384 at 58 mm; the thermal
// raster is the paper's dots.
TEST(TemplatePngTest, BorderedTemplatePageWidths) {
  const PosTemplatePreview preview = previewOf(kBorderedReceipt);
  ASSERT_TRUE(PosPrintBlockUtils::previewNeedsExactPngLayout(preview.blocks));
  struct Case {
    int paper;
    int pngWidth;
    int dots;
  };
  // The 70 mm case is the one where page and raster differ: the PNG stays 576 wide and the encoder
  // brings it down to 504 dots. For 58 and 80 mm the two widths are equal.
  for (const Case c : {Case{58, 384, 384}, Case{70, 576, 504}, Case{80, 576, 576}}) {
    const QByteArray png = test::runTask(PosTemplatePreviewPngRenderer::render(preview, c.paper));
    const QImage page = decodePng(png);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), c.pngWidth) << c.paper;
    EXPECT_GT(page.height(), 200);
    test::savePreviewImage(page, QStringLiteral("png-page-bordered-%1").arg(c.paper));
    const QByteArray job = test::runTask(InvoicePngEscPosEncoder::encodePngBytes(png, c.paper));
    const test::EscPosDecoded decoded = test::decodeEscPos(job, c.dots);
    // One page image must become one raster here. Stopping on a mismatch also protects front()
    // below, which needs at least one RASTER line in the transcript.
    ASSERT_EQ(decoded.rasters, 1);
    EXPECT_TRUE(decoded.transcript.filter(QStringLiteral("RASTER")).front().startsWith(
        QStringLiteral("RASTER center %1x").arg(c.dots)));
    test::savePreviewImage(decoded.page, QStringLiteral("png-raster-bordered-%1").arg(c.paper));
  }
}

// Mixes the forms that text can take: a plain string, an object with one text per language, and
// cells with their own "lang". English labels stand beside Arabic ones in the same table, and the
// last line puts digits and angle brackets around Arabic words, so reading order within a line can
// be judged in the saved pictures.
const char* kArabicReceipt = R"([
  {"type": "text", "text": "مطعم أورفو", "align": "center", "bold": true, "size": 18},
  {"type": "text", "text": {"en": "Simplified Tax Invoice", "ar": "فاتورة ضريبية مبسطة"}, "align": "center"},
  {"type": "key_value", "key": "العميل", "value": "سارة القحطاني"},
  {"type": "line"},
  {"type": "table", "header": {"cells": ["Qty", {"text": "الصنف", "colspan": 2}, {"text": "Total", "align": "right"}]},
   "rows": [{"cells": ["2", {"text": "شاورما دجاج", "colspan": 2, "lang": "ar"}, {"text": "40.00", "align": "right"}]},
            {"cells": ["1", {"text": "عصير برتقال طازج", "colspan": 2, "lang": "ar"}, {"text": "12.00", "align": "right"}]}]},
  {"type": "line", "style": "dotted"},
  {"type": "key_values", "rows": [{"key": "الإجمالي", "value": "SAR 52.00", "bold": true}]},
  {"type": "qr", "text": "T2xpdmUgQ291cnQ="},
  {"type": "text", "text": "<<<<<< 131 فاتورة ضريبية مبسطة >>>>>>", "align": "center"}
])";

// The same Arabic receipt as the printer's bytes and as the PNG page, in both widths, saved for people to
// compare ("printing-previews" under the build folder).
TEST(TemplatePngTest, ArabicReceiptInBothWidths) {
  const PosTemplatePreview preview = previewOf(kArabicReceipt);
  for (const int paper : {58, 80}) {
    const QImage page = decodePng(test::runTask(PosTemplatePreviewPngRenderer::render(preview, paper)));
    EXPECT_EQ(page.width(), paper == 58 ? 384 : 576);
    test::savePreviewImage(page, QStringLiteral("arabic-receipt-png-%1").arg(paper));
    // In image mode the hybrid encoder sends the receipt in pieces, so more than five rasters are
    // expected here, where the PNG way at these widths gives a single one for the bordered
    // receipt.
    const QByteArray job = test::runTask(
        PosTemplateHybridEscPosEncoder::encode(preview, ArabicPrintMode::image, PrinterConfig(), paper));
    const test::EscPosDecoded decoded = test::decodeEscPos(job, paper == 58 ? 384 : 576);
    EXPECT_GT(decoded.rasters, 5);
    test::savePreviewImage(decoded.page, QStringLiteral("arabic-receipt-escpos-%1").arg(paper));
  }
}

TEST(TemplatePngTest, ARasterOfAnUnreadablePngIsAnError) {
  // The raster encoder reports unreadable bytes as std::invalid_argument, while ensurePrintSize
  // reports them as PrintRenderError. A caller that uses both has to expect both types.
  EXPECT_THROW(test::runTask(InvoicePngEscPosEncoder::encodePngBytes(QByteArray("not a png"), 80)), std::invalid_argument);
}

// A very long page is printed narrower rather than cut: at most 6,000,000 pixels.
TEST(TemplatePngTest, LongPagesKeepThePixelCap) {
  // 576 x 20000 is 11,520,000 pixels, so both sides shrink by sqrt(6,000,000 / 11,520,000), about
  // 0.7217. That gives 415.7 and 14433.8, rounded to 416 and 14434.
  QImage tall(576, 20000, QImage::Format_RGB32);
  // A QImage made from a size holds uninitialised pixels, so it is filled before it is encoded.
  tall.fill(Qt::white);
  const QImage capped = decodePng(PosTemplatePreviewPngRenderer::ensurePrintSize(WidgetPngCapture::encodePng(tall), 576));
  EXPECT_EQ(capped.size(), QSize(416, 14434));
  // Twice the print width and far below the pixel cap, so only the width rule applies: 1152 is
  // halved to 576 and the height follows from 100 to 50.
  QImage wide(1152, 100, QImage::Format_RGB32);
  wide.fill(Qt::white);
  EXPECT_EQ(decodePng(PosTemplatePreviewPngRenderer::ensurePrintSize(WidgetPngCapture::encodePng(wide), 576)).size(),
            QSize(576, 50));
  EXPECT_THROW(PosTemplatePreviewPngRenderer::ensurePrintSize(QByteArray("x"), 576), PrintRenderError);
}

// A bordered receipt with that many item rows.
PosTemplatePreview borderedReceiptWithRows(int rows) {
  // Starts as an array so that a count of 0 gives an empty "rows" list and not a JSON null.
  Json lines = Json::array();
  for (int i = 0; i < rows; ++i) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // the outer braces make {"cells": ...}. Json::array states outright that the cells are a list.
    // Numbering the items makes a lost or repeated row visible in the saved pictures.
    lines.push_back(Json{{"cells", Json::array({"1", "Item " + std::to_string(i + 1), "5.00"})}});
  }
  Json blocks = Json::array();
  blocks.push_back(Json{{"type", "text"}, {"text", "Orvo Coffee"}, {"align", "center"}});
  blocks.push_back(Json{{"type", "table"},
                        {"border", "solid"},
                        {"header", Json{{"cells", Json::array({"Qty", "Item", "Total"})}}},
                        {"rows", lines}});
  PosTemplatePreview preview;
  preview.blocks = std::vector<Json>(blocks.begin(), blocks.end());
  return preview;
}

// The rows of each raster command in a job.
std::vector<int> rasterRows(const test::EscPosDecoded& decoded) {
  std::vector<int> rows;
  for (const QString& line : decoded.transcript.filter(QStringLiteral("RASTER"))) {
    // Takes what follows the last "x" and then the first word of that: "RASTER center 576x200"
    // gives "200" and so 200. Text that is not a number would give 0, which would show up as a
    // wrong total in the callers.
    rows.push_back(line.section(u'x', -1).section(u' ', 0, 0).toInt());
  }
  return rows;
}

// A long exact-layout receipt prints at full width, drawn and sent in bands; one longer than the page cap is
// refused from its layout, before any image is made, as the ordinary render failure.
TEST(TemplatePngTest, LongBorderedReceiptsPrintInBandsAndTooLongOnesAreRefused) {
  const PosTemplatePreview preview = borderedReceiptWithRows(2000);
  ASSERT_TRUE(PosPrintBlockUtils::previewNeedsExactPngLayout(preview.blocks));
  TemplateRenderOptions options;
  options.printCapture = true;
  TemplateRenderer layout(preview.blocks, options);
  // Repeats the renderer's rounding: the layout height is rounded up to whole page units first and
  // to whole pixels after scaling. A height of 1000.2 becomes 1001, then 1921.92, then 1922.
  // Dividing by 300 is right only while the default paper in the options gives the 80 mm page that
  // is printed below.
  const int expectedRows = static_cast<int>(std::ceil(std::ceil(layout.layout()) * 576 / 300));
  // These two checks keep the 2000 rows meaningful: enough for well over ten bands, yet under the
  // row limit, so the job is printed and not refused. If either constant changes, adjust the
  // number of rows.
  ASSERT_GT(expectedRows, 10 * PosTemplatePreviewPngRenderer::kBandRows);
  ASSERT_LT(expectedRows, PosTemplatePreviewPngRenderer::kMaxPageRows);

  const QByteArray job = test::runTask(PosTemplatePreviewPngRenderer::renderEscPos(preview, 80));
  const test::EscPosDecoded decoded = test::decodeEscPos(job, 576);
  const std::vector<int> bands = rasterRows(decoded);
  ASSERT_GT(bands.size(), 10u);
  int total = 0;
  for (int rows : bands) {
    EXPECT_LE(rows, PosTemplatePreviewPngRenderer::kBandRows);
    total += rows;
  }
  // The bands must add up to the page exactly, which shows that no pixel row is dropped or sent
  // twice where two bands meet.
  EXPECT_EQ(total, expectedRows);
  EXPECT_TRUE(decoded.transcript.filter(QStringLiteral("RASTER")).front().startsWith(QStringLiteral("RASTER center 576x")));
  EXPECT_EQ(decoded.cuts, 1);
  EXPECT_TRUE(decoded.unknown.isEmpty()) << decoded.unknown.join(u' ').toStdString();
  test::savePreviewImage(decoded.page.copy(0, 0, 576, 700), QStringLiteral("png-raster-long-bordered-top"));
  test::savePreviewImage(decoded.page.copy(0, 1850, 576, 400), QStringLiteral("png-raster-long-bordered-first-seam"));

  // 70 mm paper (a page 260 wide): the bands are scaled to its 504 dots and still meet.
  TemplateRenderOptions options70;
  options70.printCapture = true;
  options70.paperWidthMm = 70;
  TemplateRenderer layout70(preview.blocks, options70);
  const int rows70 = static_cast<int>(std::ceil(std::ceil(layout70.layout()) * 576 / 260));
  const test::EscPosDecoded narrow = test::decodeEscPos(test::runTask(PosTemplatePreviewPngRenderer::renderEscPos(preview, 70)), 504);
  int narrowTotal = 0;
  for (int rows : rasterRows(narrow)) narrowTotal += rows;
  // The total must equal the whole page scaled once by 504 / 576 = 0.875, not a sum of bands
  // rounded one by one. Two bands of 100 rows would each round from 87.5 to 88 and make 176, while
  // the 200 rows together make 175.
  EXPECT_EQ(narrowTotal, static_cast<int>(std::lround(static_cast<double>(rows70) * 504 / 576)));

  // The page for a document printer is drawn straight into the narrower page it prints as.
  const QImage page = decodePng(test::runTask(PosTemplatePreviewPngRenderer::render(preview, 80)));
  // Widened to 64 bits before multiplying so that the product cannot overflow an int.
  EXPECT_LE(static_cast<qint64>(page.width()) * page.height(), PosTemplatePreviewPngRenderer::kMaxPagePixels);
  // The formula fits only a page above the pixel cap. At 576 wide that means more than about
  // 10,416 rows; with fewer the scale would exceed 1 and the expected width would be wrong.
  const double scale = std::sqrt(6e6 / (576.0 * expectedRows));
  EXPECT_EQ(page.width(), static_cast<int>(std::lround(576 * scale)));

  // Too many rows: refused before the layout. A page too tall however few its rows: refused from the
  // layout, before any drawing.
  const PosTemplatePreview tooLong = borderedReceiptWithRows(30000);
  EXPECT_THROW(test::runTask(PosTemplatePreviewPngRenderer::renderEscPos(tooLong, 80)), PrintRenderError);
  EXPECT_THROW(test::runTask(PosTemplatePreviewPngRenderer::render(tooLong, 80)), PrintRenderError);
  // A single table row and a single text block, so counting rows finds nothing unusual; the 9000
  // line breaks inside the text make the height. Both the printer job and the PNG page have to
  // refuse it.
  PosTemplatePreview tooTall = borderedReceiptWithRows(1);
  QString lines;
  for (int i = 0; i < 9000; ++i) lines += QStringLiteral("line\n");
  tooTall.blocks.push_back(Json{{"type", "text"}, {"text", lines.toStdString()}});
  EXPECT_THROW(test::runTask(PosTemplatePreviewPngRenderer::renderEscPos(tooTall, 80)), PrintRenderError);
  EXPECT_THROW(test::runTask(PosTemplatePreviewPngRenderer::render(tooTall, 80)), PrintRenderError);
}

// On screen the receipt is a card as wide as the paper's page, centred, scrolling inside itself; an Arabic
// screen runs its rows from right to left.
TEST(TemplateScreenPreviewTest, CardOnScreen) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    QWidget host;
    // Set on the host before the card is created, because child widgets take over their parent's
    // direction. The assertions are the same for both directions; the order of the rows is left to
    // the saved pictures.
    host.setLayoutDirection(direction);
    host.resize(420, 480);
    // The host owns the card as its parent and deletes it at the end of each pass, so there is no
    // delete here.
    auto* preview = new PosTemplateSectionsPreview(items(kBorderedReceipt), 80, false, {}, true, &host);
    preview->setGeometry(0, 0, 420, 480);
    // The host is 420 wide, but the page must keep the 300 of 80 mm paper instead of stretching to
    // fill it.
    EXPECT_EQ(preview->pageWidth(), 300);
    // The page and the scroll area are found by object name, so renaming either in the widget
    // breaks this test.
    const QWidget* page = preview->findChild<QWidget*>(QStringLiteral("posTemplatePage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 300);
    EXPECT_GT(page->height(), 300);
    EXPECT_NE(preview->findChild<QWidget*>(QStringLiteral("posTemplatePreviewScroll")), nullptr);
    test::savePreviewImage(host.grab().toImage(),
                           QStringLiteral("screen-preview-bordered-80-%1").arg(direction == Qt::RightToLeft ? "rtl" : "ltr"));
  }
}

class TemplateImagesTest : public test::PrintingBackendFixture {};

TEST_F(TemplateImagesTest, PngPagePreloadsImagesOncePerAddress) {
  const QString logo = ApiConfig::storageUrl(QStringLiteral("templates/logo.png"));
  // The raw strings are closed and reopened around each address. The same logo appears at the top
  // level and inside a box with different cache keys, which must not cause a second request: the
  // address alone decides.
  const std::string blocks = R"([{"type": "logo", "url": ")" + logo.toStdString() + R"(", "cache": {"key": "a"}},
      {"type": "box", "children": [{"type": "image", "url": ")" + logo.toStdString() + R"(", "cache": {"key": "b"}}]},
      {"type": "image", "url": ")" + ApiConfig::storageUrl(QStringLiteral("templates/gone.gif")).toStdString() + R"("},
      {"type": "text", "text": "After"}])";
  const QHash<QString, QByteArray> preloaded =
      test::runTask(PosTemplatePreviewPngRenderer::preloadImages(items(blocks.c_str()), 80));
  // The address that cannot be loaded is simply absent from the result; preloading does not throw
  // for it, and the page below is still rendered at full width.
  EXPECT_EQ(preloaded.keys(), QList<QString>{logo});
  // Counted before render() is called, so that requests made by rendering cannot blur the number.
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/logo.png")), 1);
  const QImage page = decodePng(test::runTask(PosTemplatePreviewPngRenderer::render(previewOf(blocks.c_str()), 80)));
  EXPECT_EQ(page.width(), 576);
  test::savePreviewImage(page, QStringLiteral("png-page-images-80"));
}

// On screen the card fetches the images itself: a ring while loading, the picture or a failure box.
TEST_F(TemplateImagesTest, OnScreenPreviewFetchesImages) {
  const QString logo = ApiConfig::storageUrl(QStringLiteral("templates/logo.png"));
  const QString gone = ApiConfig::storageUrl(QStringLiteral("templates/gone.gif"));
  const std::string blocks = R"([{"type": "logo", "url": ")" + logo.toStdString() + R"("},
      {"type": "image", "url": ")" + gone.toStdString() + R"("}])";
  PosTemplateSectionsPreview preview(items(blocks.c_str()), 58, false, {}, true);
  // Checked straight after construction, before the wait below gives the requests time to finish.
  // The height is also read now, since it is the loading state that the last comparison needs.
  EXPECT_EQ(preview.imageStatus(logo), TemplateScreenImage::Status::loading);
  const int loadingHeight = preview.pageHeight();
  // Waits for both images, as they may finish in either order, and only for them to leave the
  // loading state. Which outcome each one reached is checked afterwards, so a wrong one fails with
  // its own message and not as a timeout.
  ORVO_WAIT_TRUE_FOR(preview.imageStatus(logo) != TemplateScreenImage::Status::loading &&
                         preview.imageStatus(gone) != TemplateScreenImage::Status::loading,
                     20000);
  EXPECT_EQ(preview.imageStatus(logo), TemplateScreenImage::Status::ready);
  EXPECT_EQ(preview.imageStatus(gone), TemplateScreenImage::Status::failed);
  // Once the outcomes replace the loading rings the page is measured again, so code that keeps the
  // first height would be out of date.
  EXPECT_NE(preview.pageHeight(), loadingHeight);
  preview.resize(320, 500);
  test::savePreviewImage(preview.grab().toImage(), QStringLiteral("screen-preview-images-58"));
}

}  // namespace
}  // namespace orvo
