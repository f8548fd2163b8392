/*
 * Checks how receipt text becomes black and white images for the printer. Text filtering and
 * splitting into Arabic and other runs are tested on their own, then the finishing step, which
 * shrinks a drawing and thresholds its grey at 160, then whole lines, key-value lines, boxes and
 * table rows. Rendered lines are drawn on a canvas twice the printer's resolution, so expected
 * positions in dots are half the canvas pixels. The checks use sizes and single pixels, or an
 * expected result worked out separately, such as referenceFinish, and no stored pictures. A
 * renderer with nothing to draw returns an empty optional.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <random>

#include "core/printing/esc_pos_generator.h"
#include "core/printing/styled_text_layout.h"
#include "core/printing/thermal_line_raster.h"
#include "core/printing/thermal_print_text.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "printing_test_helpers.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::json;

// Any level between 0 and 255 means a pixel escaped the threshold, so one such pixel is enough to
// fail the image.
bool isBlackAndWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      if (grey != 0 && grey != 255) return false;
    }
  }
  return true;
}

// A null area, the default, stands for the whole image. QRect's bottom() and right() are the last
// row and column inside the rectangle, hence the <= in both loops.
int blackPixels(const QImage& image, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += qGray(image.pixel(x, y)) == 0 ? 1 : 0;
  }
  return count;
}

TEST(ThermalPrintTextTest, TextTests) {
  // Two unsupported characters give a single question mark, while the emoji two lines below just
  // disappears and leaves the blanks on both sides of it. An empty string stays empty and gets no
  // question mark.
  EXPECT_EQ(ThermalPrintText::safe(QStringLiteral("你好")), QStringLiteral("?"));
  EXPECT_EQ(ThermalPrintText::safe(QStringLiteral("Café crème")), QStringLiteral("Café crème"));
  EXPECT_EQ(ThermalPrintText::safe(QStringLiteral("Tea \U0001F375 ok")), QStringLiteral("Tea  ok"));
  EXPECT_EQ(ThermalPrintText::safe(QString()), QString());
  // The language alone can ask for a raster, even for Latin text, and it is matched without regard
  // to case or surrounding blanks. Without a language the text decides: Chinese does not need one,
  // Arabic letter forms do.
  EXPECT_TRUE(ThermalPrintText::needsRaster(QStringLiteral("Total"), QStringLiteral(" AR ")));
  EXPECT_FALSE(ThermalPrintText::needsRaster(QStringLiteral("你好"), std::nullopt));
  EXPECT_TRUE(ThermalPrintText::needsRaster(QStringLiteral("ﻻ"), std::nullopt));  // a presentation form
  // The language inside meta wins over the outer one and is trimmed. When both are blank the
  // result is nullopt, not an empty string.
  EXPECT_EQ(ThermalPrintText::langFromMap(json(R"({"lang": "en", "meta": {"lang": " ar "}})")), QStringLiteral("ar"));
  EXPECT_EQ(ThermalPrintText::langFromMap(json(R"({"lang": " ", "meta": {"lang": ""}})")), std::nullopt);
  const QList<TextSegment> segments = ThermalPrintText::splitSegments(QStringLiteral("سلام Hello"));
  ASSERT_EQ(segments.size(), 2);  // the blank joins the Latin run
  EXPECT_EQ(segments, (QList<TextSegment>{{QStringLiteral("سلام"), true}, {QStringLiteral(" Hello"), false}}));
  // A blank does not count as Arabic, so between two Arabic words it forms a run of its own: word,
  // blank, word.
  EXPECT_EQ(ThermalPrintText::splitSegments(QStringLiteral("سلام عليكم")).size(), 3);
}

TEST(ThermalRasterTest, FinishingThresholds) {
  // The target width equals the drawing's width, so nothing is resized and each input pixel can be
  // followed to its output. The pairs sit on either side of the two limits: grey 159 prints and
  // 160 does not, alpha 24 prints and 23 counts as bare paper.
  QImage drawing(4, 1, QImage::Format_ARGB32);
  drawing.setPixel(0, 0, qRgba(159, 159, 159, 255));
  drawing.setPixel(1, 0, qRgba(160, 160, 160, 255));
  drawing.setPixel(2, 0, qRgba(0, 0, 0, 23));
  drawing.setPixel(3, 0, qRgba(0, 0, 0, 24));
  const std::optional<QImage> finished = ThermalLineRaster::finalizeForThermal(drawing, 4);
  ASSERT_TRUE(finished);
  EXPECT_EQ(qGray(finished->pixel(0, 0)), 0);
  EXPECT_EQ(qGray(finished->pixel(1, 0)), 255);
  EXPECT_EQ(qGray(finished->pixel(2, 0)), 255);
  EXPECT_EQ(qGray(finished->pixel(3, 0)), 0);
  // A null drawing has no width to scale from and gives no image.
  EXPECT_FALSE(ThermalLineRaster::finalizeForThermal(QImage(), 4));

  // On an opaque canvas a coloured pixel takes the rounded weighted sum, not its blue level: these two
  // (blue 243 and 175) land on 159.5, which the sum has always rounded to 159, black. Plain greys either
  // side of the threshold.
  QImage canvas(4, 1, QImage::Format_RGB32);
  canvas.setPixel(0, 0, qRgb(3, 223, 243));
  canvas.setPixel(1, 0, qRgb(25, 225, 175));
  canvas.setPixel(2, 0, qRgb(159, 159, 159));
  canvas.setPixel(3, 0, qRgb(160, 160, 160));
  const std::optional<QImage> opaque = ThermalLineRaster::finalizeForThermal(canvas, 4);
  ASSERT_TRUE(opaque);
  // The finished image packs eight pixels into a byte; as 8-bit grey each pixel has its own byte
  // and the row can be compared directly.
  const QImage opaqueGrey = opaque->convertToFormat(QImage::Format_Grayscale8);
  // The length is given because the expected bytes start with zeros, which would otherwise end the
  // string at once.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(opaqueGrey.constScanLine(0)), 4), QByteArray("\0\0\0\xff", 4));
}

// The finishing as first written: the weighted grey of every pixel, Qt's averaging resize, black below 160.
QImage referenceFinish(const QImage& drawing, int targetWidth) {
  // One common format lets the loop below read colour and alpha alike from every kind of canvas,
  // premultiplied ones included.
  const QImage source = drawing.convertToFormat(QImage::Format_ARGB32);
  QImage grey(source.size(), QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y) {
    for (int x = 0; x < source.width(); ++x) {
      const QRgb p = source.pixel(x, y);
      // Nearly transparent pixels become white before the resize, so their hidden colour cannot
      // darken the averages of their neighbours.
      const int level =
          qAlpha(p) > 23 ? static_cast<int>(std::lround(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p))) : 255;
      grey.setPixel(x, y, qRgb(level, level, level));
    }
  }
  // The height keeps the proportions and is rounded: 240 x 61 at width 120 gives 30.5, so 31 rows.
  // The minimum of 1 keeps a very flat drawing from vanishing.
  const int targetHeight = std::max(1, static_cast<int>(std::lround(double(targetWidth) * source.height() / source.width())));
  const QImage sized = grey.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage out(sized.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < sized.height(); ++y) {
    // Red, green and blue hold the same level here, so the red channel is the grey. The threshold
    // comes after the resize, since averaging black with white would bring back levels in between.
    for (int x = 0; x < sized.width(); ++x) out.scanLine(y)[x] = qRed(sized.pixel(x, y)) < 160 ? 0 : 255;
  }
  return out;
}

// The finishing gives the first-written result pixel for pixel on every kind of canvas: halved both ways
// (the direct 2 x 2 sum), halved across only, not resized, and coloured or see-through pixels.
TEST(ThermalRasterTest, FinishingMatchesTheWeightedGreyAndAveragingResize) {
  // One drawing to finish: its size, the width to bring it to, its pixel format, and whether some
  // pixels get a colour.
  struct Case {
    const char* name;
    int width, height, target;
    QImage::Format format;
    bool coloured;
  };
  // The odd sizes matter because they are not exact halves: 61 rows become 31 and 241 columns
  // become 121, so a plain 2 x 2 sum does not fit them.
  const Case cases[] = {
      {"halved", 240, 60, 120, QImage::Format_RGB32, false},
      {"halved, coloured", 240, 60, 120, QImage::Format_RGB32, true},
      {"odd height", 240, 61, 120, QImage::Format_RGB32, false},
      {"odd width", 241, 60, 121, QImage::Format_RGB32, false},
      {"same size", 120, 30, 120, QImage::Format_RGB32, true},
      {"same size, see-through", 120, 30, 120, QImage::Format_ARGB32, true},
      {"see-through", 240, 60, 120, QImage::Format_ARGB32, true},
      {"premultiplied", 240, 60, 120, QImage::Format_ARGB32_Premultiplied, true},
  };
  // A fixed seed gives the same pixels on each run, so a failure can be repeated. Adding or
  // reordering cases changes the pixels of those after them.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage drawing(c.width, c.height, c.format);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // About a third of the pixels are forced to white, so blocks mix blank paper with random
        // levels.
        const int v = random() % 3 == 0 ? 255 : int(random() % 256);
        // Alpha runs from 3 to 255 in steps of 4. That includes 23, the highest value still
        // treated as paper, and 27, the next one, which is ink.
        const int alpha = c.format == QImage::Format_RGB32 ? 255 : int(random() % 64) * 4 + 3;
        const QColor colour = c.coloured && random() % 4 == 0 ? QColor(v, int(random() % 256), 255 - v, alpha)
                                                              : QColor(v, v, v, alpha);
        drawing.setPixelColor(x, y, colour);
      }
    }
    const std::optional<QImage> finished = ThermalLineRaster::finalizeForThermal(drawing, c.target);
    ASSERT_TRUE(finished);
    const QImage expected = referenceFinish(drawing, c.target);
    // The sizes must agree before the rows are compared, because memcmp below reads as many bytes
    // as the expected image has columns.
    ASSERT_EQ(finished->size(), expected.size());
    // Finished rasters are the printer's one-bit rows.
    ASSERT_EQ(finished->format(), QImage::Format_Mono);
    ASSERT_EQ(finished->colorTable(), EscPosGenerator::rasterColours());
    const QImage grey = finished->convertToFormat(QImage::Format_Grayscale8);
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
      // Each row adds one at most, however many of its pixels differ, so the total counts rows.
      differing += std::memcmp(grey.constScanLine(y), expected.constScanLine(y), expected.width()) != 0;
    }
    EXPECT_EQ(differing, 0) << "rows differ";
  }
}

TEST(ThermalRasterTest, ShortLinesAreTightAndOthersSpanThePaper) {
  struct Case {
    LayoutAlign align;
    QString text;
    int paper;
    bool fullWidth;
  };
  // Tight images are expected just for a short centred single line. Justified text, a line break,
  // the padded title and a text that has to wrap all need the full paper width.
  const Case cases[] = {
      {LayoutAlign::center, QStringLiteral("مرحبا"), 58, false},
      {LayoutAlign::justify, QStringLiteral("مرحبا"), 58, true},
      {LayoutAlign::center, QStringLiteral("سطر\nسطر"), 70, true},
      {LayoutAlign::center, QStringLiteral("<<<<<< 131 فاتورة ضريبية مبسطة >>>>>>"), 80, true},
      {LayoutAlign::start, QString(60, QChar(0x0645)), 58, true},  // too wide for one line
  };
  for (const Case& c : cases) {
    const std::optional<QImage> image =
        ThermalLineRaster::renderLine(c.align, false, false, c.paper, true, json("11"), c.text);
    ASSERT_TRUE(image) << c.text.toStdString();
    EXPECT_TRUE(isBlackAndWhite(*image));
    EXPECT_GT(blackPixels(*image), 0);
    if (c.fullWidth) {
      EXPECT_EQ(image->width(), ThermalLineRaster::paperDots(c.paper)) << c.text.toStdString();
    } else {
      // Half the paper is a loose upper bound that holds whatever the exact glyph widths; the next
      // test pins the width itself.
      EXPECT_LT(image->width(), ThermalLineRaster::paperDots(c.paper) / 2) << c.text.toStdString();
    }
  }
  // Text made of blanks alone gives no image, not an empty strip of paper.
  EXPECT_FALSE(ThermalLineRaster::renderLine(LayoutAlign::start, false, false, 80, false, Json(), QStringLiteral("  ")));
}

// A tight image is the text's width plus the inset on both sides, halved: 200 canvas pixels give 106 dots.
TEST(ThermalRasterTest, TightImageWidthFollowsTheText) {
  const QString text = QStringLiteral("مرحبا بكم");
  // The font size has to match what renderLine uses for size 11 on 58 mm paper: 11 * 384 / 220 is
  // 19.2 dots, doubled to 38.4 for the canvas. With another size the measured width would not be
  // comparable.
  StyledTextLayout layout(ThermalLineRaster::buildMixedSpan(text, false, 11 * 384.0 / 220 * 2), {});
  layout.layout();
  // The 12 is 6 canvas pixels on each side, or 3 dots after halving. An odd sum rounds up: a text
  // of 201 pixels gives 106.5, so 107 dots.
  const int expected = static_cast<int>(std::lround((std::ceil(layout.contentWidth()) + 12) / 2.0));
  const std::optional<QImage> image =
      ThermalLineRaster::renderLine(LayoutAlign::center, false, false, 58, true, json("11"), text);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), expected);
}

TEST(ThermalRasterTest, KeyValueLinePutsTheValueAtTheRightInset) {
  const std::optional<QImage> image = ThermalLineRaster::renderKvLine(false, QStringLiteral("Total"), LayoutAlign::left,
                                                                      80, json("11"), QStringLiteral("مئة ريال"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 576);
  // Starting beyond the opposite edges makes an image without a black pixel fail both checks
  // below.
  int rightmost = -1;
  int leftmost = image->width();
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 0; x < image->width(); ++x) {
      if (qGray(image->pixel(x, y)) != 0) continue;
      rightmost = std::max(rightmost, x);
      leftmost = std::min(leftmost, x);
    }
  }
  // The 6 extra dots allow for the blank margin a glyph carries beside its ink, so the ink must
  // reach past column 567.
  EXPECT_GT(rightmost, 576 - 3 - 6);  // ends at the 3-dot inset
  EXPECT_LT(leftmost, 3 + 6);         // the key starts at the left inset
  EXPECT_FALSE(ThermalLineRaster::renderKvLine(false, QStringLiteral(" "), LayoutAlign::left, 80, Json(), QString()));
}

// Size 40 on 58 mm paper is drawn at the cap of 24 dots, as size 24 is.
TEST(ThermalRasterTest, KeyValueFontSizeIsCapped) {
  // The image height stands in for the font size, which cannot be read from the result.
  const auto heightFor = [](int size) {
    return ThermalLineRaster::renderKvLine(false, QStringLiteral("Tg"), LayoutAlign::left, 58, Json(size),
                                           QStringLiteral("مئة"))
        ->height();
  };
  EXPECT_EQ(heightFor(40), heightFor(24));
  // Shows that the height does follow the size below the cap; otherwise the equality above would
  // prove nothing.
  EXPECT_GT(heightFor(24), heightFor(11));
}

TEST(ThermalRasterTest, BorderedTextGrowsToFitAndIsOutlined) {
  const std::optional<QImage> one =
      ThermalLineRaster::renderBorderedText(LayoutAlign::center, true, 80, json("14"), QStringLiteral("UNPAID BILL"));
  const std::optional<QImage> three = ThermalLineRaster::renderBorderedText(
      LayoutAlign::center, true, 80, json("14"), QStringLiteral("UNPAID BILL\nsecond line\nthird line"));
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->width(), 576);
  // Three lines need more than twice the height of one, so the box grows with its text and does
  // not cut it off.
  EXPECT_GT(three->height(), 2 * one->height());
  // The sides are probed halfway down, away from the corners, where the top or bottom line would
  // also be black.
  EXPECT_EQ(qGray(one->pixel(0, one->height() / 2)), 0);    // left side
  EXPECT_EQ(qGray(one->pixel(575, one->height() / 2)), 0);  // right side
  EXPECT_EQ(qGray(one->pixel(288, 0)), 0);                  // top side
}

// Builds a table cell. A nullopt text is a cell without text, which is not the same as one holding
// an empty string.
PrintTableCell cellOf(std::optional<QString> text, int span = 1, bool skip = false) {
  PrintTableCell cell;
  cell.text = std::move(text);
  cell.colspan = span;
  cell.skip = skip;
  return cell;
}

TEST(ThermalRasterTest, BorderedTableRows) {
  const QList<PrintTableCell> three{cellOf(QStringLiteral("1")), cellOf(QStringLiteral("Tea")), cellOf(QStringLiteral("5.00"))};
  // These are relative widths, not dots: a cell gets its share of their sum, here 5, 5 and 4 out
  // of 14. They depend on the number of cells and on their spans.
  EXPECT_EQ(ThermalLineRaster::tableColFlex(three), (QList<int>{5, 5, 4}));
  QList<PrintTableCell> four(4, cellOf(QStringLiteral("x")));
  EXPECT_EQ(ThermalLineRaster::tableColFlex(four), (QList<int>{3, 3, 2, 8}));
  EXPECT_EQ(ThermalLineRaster::tableColFlex({cellOf(QStringLiteral("x"), 4)}), (QList<int>{14}));
  EXPECT_EQ(ThermalLineRaster::tableColFlex({cellOf(QStringLiteral("x"), 2), cellOf(QStringLiteral("y"))}),
            (QList<int>{6, 3}));

  // Three cells on 58 mm paper: 274, 274 and 220 canvas pixels, so inner sides at 137 and 274 dots.
  const std::optional<QImage> row = ThermalLineRaster::renderBorderedTableRow(three, 10, 58, false);
  ASSERT_TRUE(row);
  // 384 dots are 768 canvas pixels. 5/14 of that is 274.3, cut to 274 for the first two cells, and
  // the last cell takes the 220 that remain.
  EXPECT_EQ(row->width(), 384);
  const int middle = row->height() / 2;
  EXPECT_EQ(qGray(row->pixel(137, middle)), 0);
  EXPECT_EQ(qGray(row->pixel(274, middle)), 0);
  // Column 200 lies inside the second cell, so white here shows that the two black pixels are
  // sides and not part of a filled row.
  EXPECT_EQ(qGray(row->pixel(200, middle)), 255);

  const QList<PrintTableCell> skipping{cellOf(std::nullopt, 1, true), cellOf(std::nullopt, 1, true)};
  // A row whose cells are all skipped has nothing to draw and gives no image.
  EXPECT_FALSE(ThermalLineRaster::renderBorderedTableRow(skipping, 10, 58, false));
  EXPECT_EQ(ThermalLineRaster::renderSolidRule(70).size(), QSize(504, 2));
  // 504 x 2 is 1008, so every pixel of the rule is black and it has no inset.
  EXPECT_EQ(blackPixels(ThermalLineRaster::renderSolidRule(70)), 1008);
}

// Large glyphs are drawn as outlines: a large line comes out the same whatever smaller text, in the same
// faces, was drawn before it (each text below leaves the faces' last glyph at another sub-pixel offset).
TEST(ThermalRasterTest, ALargeLineIsDrawnAlikeWhateverWasDrawnBefore) {
  const auto large = [] {
    return ThermalLineRaster::renderLine(LayoutAlign::center, true, true, 80, true, Json(18), QStringLiteral("أورفو بوس"));
  };
  const std::optional<QImage> first = large();
  ASSERT_TRUE(first);
  const char* const before[] = {"الرياض, 12121, JED4321", "ض J", "<<<<<< 131 فاتورة ضريبية مبسطة >>>>>>", "Total 5"};
  for (const char* text : before) {
    // The result is thrown away; the line is drawn just to change the state of the font faces
    // before the large line is drawn again.
    ASSERT_TRUE(ThermalLineRaster::renderLine(LayoutAlign::center, false, false, 80, true, Json(13), QString::fromUtf8(text)));
    const std::optional<QImage> again = large();
    ASSERT_TRUE(again);
    // QImage compares contents, so a single pixel that moved fails the check.
    EXPECT_TRUE(*again == *first) << "after " << text;
  }
}

TEST(ThermalRasterTest, FontsWarmUpOnceTheShippedFacesAreThere) {
  test::runTask(ThermalReceiptFonts::warmUp());
  EXPECT_TRUE(ThermalReceiptFonts::isWarm());
  // Warming up again must be harmless and leave the fonts warm.
  test::runTask(ThermalReceiptFonts::warmUp());
  EXPECT_TRUE(ThermalReceiptFonts::isWarm());
}

}  // namespace
}  // namespace orvo
