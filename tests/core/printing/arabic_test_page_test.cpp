/*
 * Checks the printer test page that shows whether Arabic comes out right, in text mode, in image
 * mode and as a PNG. The page is built as a byte job, then searched for exact ESC/POS sequences
 * and decoded back into lines and rasters. Text mode must send the Arabic samples as UTF-8, image
 * mode as three centred rasters. The PNG is checked by its size and by finding a separately
 * rendered line in its pixels.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "core/printing/arabic_print_test_builder.h"
#include "core/printing/thermal_line_raster.h"
#include "printing_test_helpers.h"
#include "support/esc_pos_decoder.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::bytesOf;

// Runs the builder's task to its end, so the tests can treat the page as a plain value. The
// default name holds a middle dot, which is within Latin-1 and therefore passes the name cleaning
// unchanged.
QByteArray page(ArabicPrintMode mode, ThermalPaperWidth width, const QString& name = QStringLiteral("TCP · 10.0.0.5:9100")) {
  return test::runTask(ArabicPrintTestBuilder::build(name, mode, width));
}

TEST(ArabicTestPageTest, FrameRuleAndEnglishLines) {
  struct Case {
    ThermalPaperWidth width;
    int dots;
    int rule;
  };
  // The rule fills the paper at 12 dots a character: 384 / 12 = 32 and 576 / 12 = 48.
  for (const Case c : {Case{ThermalPaperWidth::mm50, 384, 32}, Case{ThermalPaperWidth::mm80, 576, 48}}) {
    const QByteArray job = page(ArabicPrintMode::text, c.width);
    // The job has to begin by resetting the printer, its alignment and its left margin, or
    // settings left by an earlier job would shift this page.
    EXPECT_TRUE(job.startsWith(bytesOf({27, 64, 27, 97, 0, 29, 76, 0, 0})));
    EXPECT_TRUE(job.endsWith(bytesOf({27, 100, 3, 29, 86, 65, 16})));
    const test::EscPosDecoded decoded = test::decodeEscPos(job, c.dots);
    EXPECT_TRUE(decoded.textLines.contains(QString(c.rule, QLatin1Char('-'))));
    EXPECT_TRUE(decoded.transcript.contains(QStringLiteral("TEXT center 2x2 OrvoPos")));
    EXPECT_TRUE(decoded.transcript.contains(QStringLiteral("TEXT center bold 1x1 Arabic test - TEXT mode")));
    EXPECT_TRUE(decoded.textLines.contains(QStringLiteral("Paper: ") + thermal_paper_width::chipLabel(c.width)));
    EXPECT_TRUE(decoded.textLines.contains(QStringLiteral("If Arabic looks correct, select this mode above.")));
  }
}

TEST(ArabicTestPageTest, TextModeSendsUtf8Lines) {
  const QByteArray job = page(ArabicPrintMode::text, ThermalPaperWidth::mm80);
  const QStringList samples = ArabicPrintTestBuilder::arabicSamples();
  // Only the first sample is bold and double-sized, and both styles must be switched off right
  // after it, or the lines that follow would inherit them. The other two samples carry just the
  // alignment and the text prefix.
  EXPECT_NE(job.indexOf(bytesOf({27, 97, 1, 27, 69, 1, 29, 33, 17, 28, 38}) + samples[0].toUtf8() +
                        bytesOf({10, 29, 33, 0, 27, 69, 0})),
            -1);
  EXPECT_NE(job.indexOf(bytesOf({27, 97, 1, 28, 38}) + samples[1].toUtf8() + bytesOf({10})), -1);
  EXPECT_NE(job.indexOf(bytesOf({27, 97, 1, 28, 38}) + samples[2].toUtf8() + bytesOf({10})), -1);
  test::saveEscPosPreview(job, 576, QStringLiteral("arabic-test-page-text-80"));
}

TEST(ArabicTestPageTest, ImageModeSendsCentredRasters) {
  for (const ThermalPaperWidth width : {ThermalPaperWidth::mm50, ThermalPaperWidth::mm80}) {
    const QByteArray job = page(ArabicPrintMode::image, width);
    // The pair of bytes that precedes each UTF-8 sample in text mode must not occur here, since
    // the Arabic travels as pictures.
    EXPECT_EQ(job.indexOf(bytesOf({28, 38})), -1);
    const int dots = thermal_paper_width::widthMm(width) > 58 ? 576 : 384;
    const test::EscPosDecoded decoded = test::decodeEscPos(job, dots);
    EXPECT_EQ(decoded.rasters, 3);
    EXPECT_EQ(decoded.transcript.filter(QStringLiteral("RASTER center")).size(), 3);
    // Each raster has to start from a zero left margin. What follows the margin command may be the
    // centring command or the raster's own opening; one place in the job cannot match both
    // patterns, so the two counts add up to the three rasters without counting one twice.
    EXPECT_EQ(job.count(bytesOf({29, 76, 0, 0, 27, 97, 49})) + job.count(bytesOf({29, 76, 0, 0, 28, 46, 29, 118})), 3);
    test::saveEscPosPreview(job, dots, QStringLiteral("arabic-test-page-image-%1").arg(thermal_paper_width::widthMm(width)));
  }
}

// A queue named in another script still prints its page: the name is cleaned for printer text.
TEST(ArabicTestPageTest, NameOutsideLatin1IsCleaned) {
  // Characters the printer text cannot carry are dropped along with the space they leave at the
  // end. A name with nothing left prints as "?", so the line is never blank.
  struct Case {
    QString name;
    QString printed;
  };
  const Case cases[] = {
      {QStringLiteral("USB · طابعة المطبخ"), QStringLiteral("USB ·")},
      {QStringLiteral("طابعة"), QStringLiteral("?")},
      {QStringLiteral("TCP · 10.0.0.5:9100"), QStringLiteral("TCP · 10.0.0.5:9100")},
  };
  for (const Case& c : cases) {
    const QByteArray job = page(ArabicPrintMode::text, ThermalPaperWidth::mm80, c.name);
    EXPECT_TRUE(test::decodeEscPos(job, 576).textLines.contains(c.printed)) << c.name.toStdString();
  }
}

TEST(ArabicTestPageTest, PngPage) {
  const std::optional<QByteArray> png = test::runTask(
      ArabicPrintTestBuilder::buildPng(QStringLiteral("USB · طابعة"), ArabicPrintMode::image, ThermalPaperWidth::mm70));
  ASSERT_TRUE(png);
  const QImage image = QImage::fromData(*png, "png");
  EXPECT_EQ(image.width(), 504);
  EXPECT_GT(image.height(), 300);
  test::savePreviewImage(image, QStringLiteral("arabic-test-page-png-70"));
}

// Whether the page shows `line` on some row, centred across the page as the page places its lines.
bool pageShows(const QImage& page, const QImage& line) {
  const int x = line.width() < page.width() ? static_cast<int>(std::lround((page.width() - line.width()) / 2.0)) : 0;
  for (int y = 0; y + line.height() <= page.height(); ++y) {
    bool same = true;
    for (int ly = 0; same && ly < line.height(); ++ly) {
      for (int lx = 0; same && lx < line.width(); ++lx) {
        // Compares grey levels, so two images that store their pixels in different formats can
        // still match.
        same = qGray(page.pixel(x + lx, y + ly)) == qGray(line.pixel(lx, ly));
      }
    }
    if (same) return true;
  }
  return false;
}

// The page's English closing line keeps its full stop at its end: a line without Arabic is drawn left to right.
TEST(ArabicTestPageTest, PngPageDrawsItsEnglishLineLeftToRight) {
  const std::optional<QByteArray> png = test::runTask(
      ArabicPrintTestBuilder::buildPng(QStringLiteral("USB · Microsoft Print to PDF"), ArabicPrintMode::image,
                                       ThermalPaperWidth::mm80));
  ASSERT_TRUE(png);
  const QImage page = QImage::fromData(*png, "png");
  const QString closing = QStringLiteral("If Arabic looks correct, select this mode.");
  // Rendered with the same paper width and font setting that the page uses for this line, because
  // the search accepts nothing but identical pixels.
  const std::optional<QImage> leftToRight =
      ThermalLineRaster::renderLine(LayoutAlign::center, false, false, 80, false, Json(11), closing);
  const std::optional<QImage> rightToLeft =
      ThermalLineRaster::renderLine(LayoutAlign::center, false, false, 80, true, Json(11), closing);
  ASSERT_TRUE(leftToRight && rightToLeft);
  // Guards the two checks below: if both directions drew the same picture, finding one and missing
  // the other could not tell them apart.
  ASSERT_NE(*leftToRight, *rightToLeft);  // right to left, the full stop comes first
  EXPECT_TRUE(pageShows(page, *leftToRight));
  EXPECT_FALSE(pageShows(page, *rightToLeft));
}

}  // namespace
}  // namespace orvo
