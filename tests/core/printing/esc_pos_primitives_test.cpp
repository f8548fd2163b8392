#include <gtest/gtest.h>

#include <QImage>

#include "core/printing/arabic_esc_pos_text.h"
#include "core/printing/barcode_esc_pos_raster.h"
#include "core/printing/esc_pos_generator.h"
#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/qr_esc_pos_raster.h"
#include "printing_test_helpers.h"

namespace orvo {
namespace {

using test::bytesOf;
using test::decimal;
using test::json;

TEST(EscPosPrimitivesTest, JobPreambleAndFooter) {
  for (const int paper : {58, 80}) {
    EscPosGenerator generator(paper);
    EXPECT_EQ(decimal(EscPosJobPreamble::apply(generator)), "27 64 27 97 0 29 76 0 0");
    EXPECT_EQ(decimal(EscPosReceiptFooter::feedAndCut(generator)), "27 100 3 29 86 65 16");
  }
}

TEST(EscPosPrimitivesTest, CentredRasterFromALeftState) {
  EscPosGenerator generator(58);
  QImage image(384, 100, QImage::Format_Grayscale8);
  image.fill(0);
  const QByteArray bytes = EscPosBitmapEncoder::encode(generator, image, PosAlign::center);
  EXPECT_EQ(decimal(bytes.left(17)), "29 76 0 0 27 97 49 28 46 29 118 48 0 48 0 100 0");
  EXPECT_EQ(bytes.size(), 17 + 4800);
  EXPECT_EQ(static_cast<uchar>(bytes.at(17)), 0xFF);
  // The next raster at the same alignment sends no alignment command.
  EXPECT_EQ(decimal(generator.rasterImage(image, PosAlign::center).left(6)), "28 46 29 118 48 0");
}

TEST(EscPosPrimitivesTest, NarrowRasterRowsArePaddedWithWhite) {
  EscPosGenerator generator(80);
  QImage image(10, 1, QImage::Format_RGB32);
  image.fill(Qt::black);
  const QByteArray bytes = generator.rasterImage(image, PosAlign::left);
  EXPECT_EQ(decimal(bytes), "28 46 29 118 48 0 2 0 1 0 255 192");
}

// A one-bit raster in the printer's colours goes out as its own rows; the bits past its last dot print as
// paper even when the image holds something there. Any other one-bit image is read by its colours.
TEST(EscPosPrimitivesTest, OneBitRastersGoOutAsTheirRows) {
  QImage bits(10, 2, QImage::Format_Mono);
  bits.setColorTable(EscPosGenerator::rasterColours());
  bits.fill(0);
  bits.scanLine(0)[0] = 0xA5;
  bits.scanLine(0)[1] = 0xFF;  // dots 8 and 9, then six bits past the row
  bits.scanLine(1)[1] = 0x40;
  EscPosGenerator generator(80);
  EXPECT_EQ(decimal(generator.rasterImage(bits, PosAlign::left)), "28 46 29 118 48 0 2 0 2 0 165 192 0 64");

  QImage inverted = bits.copy();
  inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  EscPosGenerator other(80);
  EXPECT_EQ(decimal(other.rasterImage(inverted, PosAlign::left)), "28 46 29 118 48 0 2 0 2 0 90 0 255 128");
}

TEST(EscPosPrimitivesTest, TransparentPixelsPrintAsPaper) {
  EscPosGenerator generator(80);
  QImage logo(8, 1, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 0, 0));  // a transparent background stored as black
  logo.setPixelColor(0, 0, QColor(0, 0, 0, 255));
  EXPECT_EQ(static_cast<uchar>(generator.rasterImage(logo, PosAlign::left).back()), 0x80);
}

// A pixel prints when its grey laid over white paper rounds below 128, including the few coloured pixels
// whose grey lies exactly on that line.
TEST(EscPosPrimitivesTest, APixelPrintsWhenItsGreyOverPaperIsBelowHalf) {
  struct Case {
    QColor colour;
    bool prints;
  };
  const Case cases[] = {
      {QColor(127, 127, 127), true},  {QColor(128, 128, 128), false},
      {QColor(0, 0, 0, 128), true},   {QColor(0, 0, 0, 127), false},  // half-covered black over white
      {QColor(0, 204, 68), true},     {QColor(4, 143, 92, 204), true},  {QColor(7, 179, 156, 250), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour.name(QColor::HexArgb).toStdString());
    EscPosGenerator generator(80);
    QImage image(8, 1, QImage::Format_ARGB32);
    image.fill(c.colour);
    EXPECT_EQ(static_cast<uchar>(generator.rasterImage(image, PosAlign::left).back()), c.prints ? 0xFF : 0x00);
  }
}

TEST(EscPosPrimitivesTest, TextStylesAreSentOnlyWhenTheyChange) {
  EscPosGenerator generator(58);
  EXPECT_EQ(decimal(generator.text(QStringLiteral("A"), {PosAlign::center, true, 2, 2})),
            "27 36 0 0 27 97 49 27 69 1 29 33 17 28 46 65 10");
  EXPECT_EQ(decimal(generator.text(QStringLiteral("B"), {PosAlign::center, true, 2, 2})), "27 36 0 0 28 46 66 10");
  EXPECT_EQ(decimal(generator.text(QStringLiteral("’•\u00a0"))), "27 36 0 0 27 97 48 27 69 0 29 33 0 28 46 39 46 32 10");
  EXPECT_THROW(generator.text(QStringLiteral("مرحبا")), EscPosEncodingError);
  EXPECT_EQ(generator.horizontalRule().count('-'), 32);
  EXPECT_EQ(EscPosGenerator(80).horizontalRule().count('-'), 48);
  EXPECT_TRUE(generator.feed(256).isEmpty());
}

TEST(EscPosPrimitivesTest, ArabicTextLines) {
  EXPECT_TRUE(ArabicEscPosText::encodeLine(QStringLiteral("   "), PosAlign::center).isEmpty());
  const QString word = QStringLiteral("مرحبا");
  EXPECT_EQ(ArabicEscPosText::encodeLine(word, PosAlign::center, true, true),
            bytesOf({27, 97, 1, 27, 69, 1, 29, 33, 17, 28, 38}) + word.toUtf8() + bytesOf({10, 29, 33, 0, 27, 69, 0}));
}

// After an Arabic line the generator knows the printer is centred, and a bold double size left over from
// the previous printer text is turned off before a plain Arabic line.
TEST(EscPosPrimitivesTest, ArabicLinesKeepTheGeneratorInStepWithThePrinter) {
  EscPosGenerator generator(80);
  generator.text(QStringLiteral("Big"), {PosAlign::left, true, 2, 2});
  const QByteArray line = ArabicEscPosText::encodeLine(generator, QStringLiteral("مرحبا"), PosAlign::center);
  EXPECT_EQ(decimal(line.left(9)), "27 69 0 29 33 0 27 97 1");
  EXPECT_EQ(decimal(generator.text(QStringLiteral("x"), {PosAlign::left}).left(7)), "27 36 0 0 27 97 48");
}

TEST(EscPosPrimitivesTest, QrRasterScaleAndQuietZone) {
  // Version 2 (25 modules) and a width of 320 dots: 9 dots a module, 297 dots square.
  const QString payload = QStringLiteral("https://orvo.test/r/1001");
  const std::optional<QrMatrix> matrix = QrEscPosRaster::encode(payload, QrErrorLevel::M);
  ASSERT_TRUE(matrix);
  ASSERT_EQ(matrix->size, 25);
  const std::optional<QImage> image = QrEscPosRaster::renderToBitmap(payload, QrErrorLevel::M, 320);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(297, 297));
  EXPECT_EQ(qGray(image->pixel(35, 35)), 255);
  EXPECT_EQ(qGray(image->pixel(36, 36)), 0);  // the finder pattern's corner
  EXPECT_FALSE(QrEscPosRaster::renderToBitmap(QStringLiteral("  "), QrErrorLevel::M, 320));
  EXPECT_FALSE(QrEscPosRaster::renderToBitmap(payload, QrErrorLevel::M, 31));
}

TEST(EscPosPrimitivesTest, QrErrorLevelAndBlock) {
  EXPECT_EQ(QrEscPosRaster::errorLevelForBlock(json(R"({"meta": {"error_correction": "h"}})")), QrErrorLevel::H);
  EXPECT_EQ(QrEscPosRaster::errorLevelForBlock(json(R"({"error_correction": "Q"})")), QrErrorLevel::Q);
  EXPECT_EQ(QrEscPosRaster::errorLevelForBlock(json(R"({"meta": {}, "error_correction": "Q"})")), QrErrorLevel::M);
  EscPosGenerator generator(80);
  EXPECT_TRUE(QrEscPosRaster::encodeBlock(generator, json(R"({"text": ""})"), 80).isEmpty());
  const QByteArray block = QrEscPosRaster::encodeBlock(generator, json(R"({"text": "abc", "align": "left"})"), 80);
  EXPECT_EQ(decimal(block.left(8)), "29 76 0 0 27 97 49 28");  // "left" is no word here: centred
}

TEST(EscPosPrimitivesTest, BarcodesAreDrawnElseSentAsPrinterCommandsElseLeftOut) {
  EscPosGenerator generator(80);
  // "jan13" with twelve digits is drawn as EAN-13, across 544 dots.
  const QByteArray drawn =
      BarcodeEscPosRaster::encodeBlock(generator, json(R"({"format": "jan13", "text": "629100000001"})"), 80);
  EXPECT_NE(drawn.indexOf(bytesOf({29, 118, 48, 0, 68, 0, 50, 0})), -1);
  // A wrong check digit cannot be drawn as EAN-13; the printer gets it as CODE128 set B.
  const QByteArray native =
      BarcodeEscPosRaster::encodeBlock(generator, json(R"({"format": "jan13", "text": "6291000000019"})"), 80);
  EXPECT_TRUE(native.endsWith(bytesOf({28, 46, 29, 72, 0, 29, 119, 2, 29, 104, 50, 29, 107, 73, 15}) +
                              QByteArray("{B6291000000019")))
      << decimal(native);
  // Too wide to draw: the printer gets it as CODE128 set B, a brace of the data doubled so that it is not
  // read as a change of code set.
  const std::string wide = "ORD{C}" + std::string(150, 'A');
  const QByteArray braces = BarcodeEscPosRaster::encodeBlock(generator, Json{{"text", wide}}, 80);
  EXPECT_TRUE(braces.endsWith(bytesOf({29, 107, 73, 159}) + QByteArray("{BORD{{C}") + QByteArray(150, 'A')))
      << decimal(braces.right(40));
  // Letters that neither the drawing nor the printer's EAN-13 take: nothing, and no error.
  EXPECT_TRUE(BarcodeEscPosRaster::encodeBlock(generator, json(R"({"format": "ean13", "text": "ABC"})"), 80).isEmpty());
  EXPECT_FALSE(BarcodeEscPosRaster::renderToBitmap(BarcodeSymbology::code128, QStringLiteral("x"), 50, 47));
  EXPECT_FALSE(BarcodeEscPosRaster::renderToBitmap(BarcodeSymbology::code128, QStringLiteral("x"), 15, 200));
}

}  // namespace
}  // namespace orvo
