/*
 * Builds the Arabic test page in two forms, as printer bytes and as a picture. build strings its
 * pieces together with one generator, which follows the printer's style, so pieces must be
 * appended in the order they are made. buildPng draws its lines first, adds up their heights, and
 * only then creates the page and paints them below each other. Both use centredLine for drawn text
 * and the same three Arabic samples.
 */
#include "core/printing/arabic_print_test_builder.h"

#include <QPainter>

#include <cmath>
#include <vector>

#include "core/printing/arabic_esc_pos_text.h"
#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/thermal_line_raster.h"
#include "core/printing/thermal_print_text.h"
#include "core/printing/widget_png_capture.h"

namespace orvo {

namespace {

QString modeTitle(ArabicPrintMode mode) {
  return mode == ArabicPrintMode::text ? QStringLiteral("Arabic test - TEXT mode") : QStringLiteral("Arabic test - IMAGE mode");
}

// A line with Arabic letters is drawn right to left; a Latin line left to right, so that its closing full
// stop stays at its end.
std::optional<QImage> centredLine(const QString& text, double size, bool bold, bool big, int paperWidthMm) {
  // The direction follows the text and not the mode: a single Arabic letter makes the whole line
  // right to left, digits and Latin codes included.
  const bool rightToLeft = PosPrintBlockUtils::hasArabic(text);
  return ThermalLineRaster::renderLine(LayoutAlign::center, big, bold, paperWidthMm, rightToLeft, Json(size), text);
}

}  // namespace

QStringList ArabicPrintTestBuilder::arabicSamples() {
  return {QStringLiteral("أورفو بوس"), QStringLiteral("الرياض, 12121, JED4321"),
          QStringLiteral("<<<<<< 131 فاتورة ضريبية مبسطة >>>>>>")};
}

// The name is taken by value, so the coroutine keeps its own copy and does not depend on the
// caller's string.
QCoro::Task<QByteArray> ArabicPrintTestBuilder::build(QString nameLine, ArabicPrintMode mode,
                                                      ThermalPaperWidth paperWidth) {
  const int widthMm = thermal_paper_width::widthMm(paperWidth);
  EscPosGenerator generator(widthMm);
  const EscPosTextStyle centred{PosAlign::center};
  const EscPosTextStyle boldLeft{PosAlign::left, true};
  // The preamble has to come first, since the styles of all later text build on the state it
  // leaves in the printer and the generator.
  QByteArray out = EscPosJobPreamble::apply(generator);
  out += generator.text(QStringLiteral("OrvoPos"), {PosAlign::center, false, 2, 2});
  out += generator.text(modeTitle(mode), {PosAlign::center, true});
  out += generator.horizontalRule();
  out += generator.text(QStringLiteral("Paper: ") + thermal_paper_width::chipLabel(paperWidth), centred);
  QString printableName = ThermalPrintText::sanitizeForEscPos(nameLine).simplified();
  // Only a name that had text and lost all of it becomes a question mark; a name that was blank
  // from the start stays empty.
  if (printableName.isEmpty() && !nameLine.trimmed().isEmpty()) printableName = QStringLiteral("?");
  out += generator.text(printableName);
  out += generator.feed(1);
  out += generator.text(QStringLiteral("English (ESC/POS):"), boldLeft);
  out += generator.text(QStringLiteral("Thank You For Choosing"), centred);
  out += generator.feed(1);
  const QStringList samples = arabicSamples();
  if (mode == ArabicPrintMode::text) {
    out += generator.text(QStringLiteral("Arabic (UTF-8 text):"), boldLeft);
    for (int i = 0; i < samples.size(); ++i) {
      // The first sample goes out bold and double size, the others plain, so the page shows both
      // styles. Passing the generator keeps the English text after the samples from starting with
      // a wrong idea of the style.
      out += ArabicEscPosText::encodeLine(generator, samples[i], PosAlign::center, i == 0, i == 0);
    }
  } else {
    out += generator.text(QStringLiteral("Arabic (image / hybrid):"), boldLeft);
    for (int i = 0; i < samples.size(); ++i) {
      const bool first = i == 0;
      // The first sample is drawn at size 18, bold and big, the others at 13. A sample that cannot
      // be drawn is left out and the job goes on.
      if (const std::optional<QImage> line = centredLine(samples[i], first ? 18 : 13, first, first, widthMm)) {
        // GS L 0 0 sets the left margin to zero before each image, so that centring is not shifted
        // by a margin.
        out += QByteArray("\x1d\x4c\x00\x00", 4);
        out += generator.rasterImage(*line, PosAlign::center);
      }
    }
  }
  out += generator.feed(1);
  out += generator.text(QStringLiteral("If Arabic looks correct, select this mode above."), centred);
  out += EscPosReceiptFooter::feedAndCut(generator);
  co_return out;
}

QCoro::Task<std::optional<QByteArray>> ArabicPrintTestBuilder::buildPng(QString nameLine, ArabicPrintMode mode,
                                                                        ThermalPaperWidth paperWidth) {
  const int widthMm = thermal_paper_width::widthMm(paperWidth);
  const int pageWidth = ThermalLineRaster::paperDots(widthMm);
  const QStringList samples = arabicSamples();
  struct Line {
    QString text;
    double size;
    bool bold;
    bool big;
  };
  // Each entry is text, size, bold and big. The mode changes nothing but the title here, because
  // Arabic is drawn as a picture either way. The name goes in as given, since no printer character
  // set limits a drawing.
  const std::vector<Line> lines{
      {QStringLiteral("OrvoPos"), 20, true, true},
      {modeTitle(mode), 14, true, false},
      {QStringLiteral("Paper: ") + thermal_paper_width::chipLabel(paperWidth), 12, false, false},
      {nameLine, 12, false, false},
      {QString(32, QLatin1Char('-')), 12, false, false},
      {QStringLiteral("Thank You For Choosing"), 15, false, false},
      {samples[0], 18, true, true},
      {samples[1], 13, false, false},
      {samples[2], 13, false, false},
      {QStringLiteral("If Arabic looks correct, select this mode."), 11, false, false},
  };
  std::vector<QImage> drawn;
  for (const Line& line : lines) {
    if (std::optional<QImage> image = centredLine(line.text, line.size, line.bold, line.big, widthMm)) {
      drawn.push_back(*image);
    }
  }
  if (drawn.empty()) co_return std::nullopt;
  // 16 dots above the first line and 16 below the last, plus 6 after each line. Images 30 and 20
  // high give 32 + 36 + 26 = 94; they are painted at y 16 and 52.
  int height = 32;
  for (const QImage& image : drawn) height += image.height() + 6;
  QImage page(pageWidth, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The block ends the painter before the page is encoded, so the drawing is finished by then.
    QPainter painter(&page);
    int y = 16;
    for (const QImage& image : drawn) {
      // On a page 384 dots wide an image of 201 starts at lround(91.5) = 92. One as wide as the
      // page or wider starts at 0, and what reaches past the right edge is cut off.
      const int x = image.width() < pageWidth ? static_cast<int>(std::lround((pageWidth - image.width()) / 2.0)) : 0;
      painter.drawImage(QPoint(x, y), image);
      y += image.height() + 6;
    }
  }
  co_return WidgetPngCapture::encodePng(page);
}

}  // namespace orvo
