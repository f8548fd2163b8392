/*
 * Draws receipt pages as images and encodes them as PNG: kitchen slips, and lists of styled text
 * lines. Both drawings take two passes, because the page height must be known before the image
 * exists: the first lays out each text and adds up the heights, the second paints the same steps
 * in the same order down a running y. The spacing used in one pass must therefore match the other.
 * A page that is too long, or cannot be created or encoded, ends in a PrintRenderError carrying
 * the caller's message.
 */
#include "core/printing/receipt_png_renderer.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "core/printing/print_render_error.h"
#include "core/printing/styled_text_layout.h"
#include "core/printing/thermal_line_raster.h"
#include "core/printing/thermal_print_text.h"
#include "core/printing/thermal_receipt_fonts.h"

namespace orvo {

namespace {

constexpr int kKitchenMargin = 18;
constexpr double kKitchenLineHeight = 1.3;
constexpr double kStyledLineHeight = 1.25;
constexpr int kMaxStyledLines = 3;

QByteArray encodePng(const QImage& image, const char* failure) {
  QByteArray png;
  if (!image.isNull()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) png.clear();
  }
  // A null image and a failed save both leave the array empty, so this one test covers them.
  if (png.isEmpty()) throw PrintRenderError(QString::fromLatin1(failure));
  return png;
}

// The height test is written as a negated "at most", so a NaN height is refused too.
QImage whitePage(int width, double height, const char* failure) {
  // A page longer than any raster a printer is sent is a runaway document, not one to draw.
  if (!(height <= ThermalLineRaster::kMaxFinishedHeight)) throw PrintRenderError(QString::fromLatin1(failure));
  // Rounded up so that a fractional height does not cut off the last row of pixels, and at least 1
  // because an image of height 0 is null.
  QImage page(width, std::max(1, static_cast<int>(std::ceil(height))), QImage::Format_RGB32);
  if (page.isNull()) throw PrintRenderError(QString::fromLatin1(failure));
  page.fill(Qt::white);
  return page;
}

// The layout is run before it is returned, so callers can read its height and box width at once. A
// caller that leaves out boxWidth passes -1 and asks the layout for the resulting width.
StyledTextLayout laidOut(const QString& text, const QFont& font, double lineHeight, LayoutAlign align,
                         bool rightToLeft, double maxWidth, double boxWidth = -1) {
  StyledTextLayout layout({StyledRun{text, font, lineHeight}}, StyledTextOptions{.align = align, .rightToLeft = rightToLeft});
  layout.layout(maxWidth, boxWidth);
  return layout;
}

// The height of at most the first three lines of a layout (every line of one font is as high as the next).
double cappedHeight(const StyledTextLayout& layout) {
  const int lines = layout.lineCount();
  if (lines <= kMaxStyledLines) return layout.height();
  return layout.height() * kMaxStyledLines / lines;
}

// The layout is painted whole and the clip hides what lies below the third line. The save and
// restore keep that clip from cutting the rows painted after it.
void paintCapped(QPainter& painter, const StyledTextLayout& layout, QPointF origin, double width) {
  painter.save();
  painter.setClipRect(QRectF(origin.x(), origin.y(), std::max(width, layout.boxWidth()), cappedHeight(layout)));
  layout.paint(painter, origin, Qt::black);
  painter.restore();
}

LayoutAlign layoutAlign(ReceiptLineAlign align) {
  switch (align) {
    case ReceiptLineAlign::center:
      return LayoutAlign::center;
    case ReceiptLineAlign::right:
      return LayoutAlign::right;
    case ReceiptLineAlign::left:
      break;
  }
  return LayoutAlign::left;
}

}  // namespace

// Paper of 58 mm or less gets 384 dots, anything wider 576; there is no middle step as there is
// for styled pages.
int ReceiptPngRenderer::kitchenPageWidth(int paperWidthMm) { return paperWidthMm > 58 ? 576 : 384; }

// 80 mm gives 576, 65 mm gives 504 and 58 mm gives 384.
int ReceiptPngRenderer::styledPageWidth(int paperWidthMm) {
  if (paperWidthMm > 70) return 576;
  if (paperWidthMm > 58) return 504;
  return 384;
}

double ReceiptPngRenderer::kotFontPx(const KotLineStyle& style, bool narrowPaper) {
  const double base = narrowPaper ? 16 : 18;
  // On wide paper size 2 gives 36, and size 5 gives 90, cut to 84; on narrow paper size 5 gives 80
  // and the cut starts at size 6.
  return std::clamp(base * std::clamp(style.size, 1, 8), 14.0, 84.0);
}

std::optional<std::pair<QString, QString>> ReceiptPngRenderer::splitColumns(const QString& text) {
  // The label is matched as short as possible, so the split falls at the first run of two or more
  // spaces with text after it: "Tax  5%  1.50" gives "Tax" and "5%  1.50". Single spaces never
  // split.
  static const QRegularExpression columns(QStringLiteral("^(.*?) {2,}(\\S.*?)$"));
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  const QRegularExpressionMatch match = columns.match(text.left(end));
  if (!match.hasMatch()) return std::nullopt;
  const QString label = match.captured(1).trimmed();
  const QString value = match.captured(2).trimmed();
  // A line indented by two or more spaces matches with an empty label; it is not a pair and stays
  // one text.
  if (label.isEmpty() || value.isEmpty()) return std::nullopt;
  return std::make_pair(label, value);
}

// One such character is enough, and different ones may be mixed, so a lone "-" also becomes a
// full-width bar. A blank line is not a rule.
bool ReceiptPngRenderer::isRuleLine(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  for (const QChar c : trimmed) {
    if (c != u'-' && c != QChar(0x2013) && c != QChar(0x2014) && c != u'_' && c != u'=') return false;
  }
  return true;
}

// Makes each pixel fully black or fully white, which removes the grey edges left by antialiasing.
// Bytes that do not decode as PNG are returned unchanged; only a failure to encode the result
// throws.
QByteArray ReceiptPngRenderer::solidBlack(const QByteArray& png) {
  QImage image;
  if (!image.loadFromData(png, "PNG") || image.isNull()) return png;
  // One fixed 32-bit format lets each row be read as QRgb values, whatever format the PNG decoded
  // to.
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  QImage out(source.size(), QImage::Format_Grayscale8);
  if (out.isNull()) return png;
  for (int y = 0; y < source.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    uchar* row = out.scanLine(y);
    for (int x = 0; x < source.width(); ++x) {
      const double luminance = 0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x]);
      // Pure red has a luminance of about 76 and turns black; a grey of 200 turns white. The cut
      // is set above the middle of the range, so mid-greys count as ink.
      row[x] = std::lround(luminance) < 150 ? 0 : 255;
    }
  }
  return encodePng(out, "Could not encode receipt PNG");
}

QImage ReceiptPngRenderer::drawKitchenSlip(const KitchenSlipDrawing& slip, const KotFontSizes& fonts,
                                           int paperWidthMm) {
  const int width = kitchenPageWidth(paperWidthMm);
  const bool narrow = paperWidthMm <= 58;
  const double content = width - 2 * kKitchenMargin;

  // Marks a separator bar among the texts, so that one list holds the slip in its printing order.
  struct Rule {};
  std::vector<std::variant<StyledTextLayout, Rule>> steps;
  const auto addText = [&](const QString& text, const KotLineStyle& style, LayoutAlign align) {
    const QString trimmed = text.trimmed();
    // An empty field takes no step at all, so it leaves no gap on the slip.
    if (trimmed.isEmpty()) return;
    const QFont font = ThermalReceiptFonts::font(ThermalReceiptFonts::pageFamilies(), kotFontPx(style, narrow),
                                                 style.bold ? 700 : 400);
    // Wrap width and box width are both the full content width, so centred lines are centred on
    // the page and not on their own text.
    steps.emplace_back(laidOut(trimmed, font, kKitchenLineHeight, align, false, content, content));
  };

  addText(slip.title, fonts.title, LayoutAlign::center);
  addText(slip.tableLine, fonts.ref, LayoutAlign::center);
  addText(slip.orderType, fonts.orderType, LayoutAlign::center);
  addText(slip.time, fonts.time, LayoutAlign::center);
  addText(slip.customer, fonts.customer, LayoutAlign::center);
  steps.emplace_back(Rule{});
  for (const QString& line : slip.itemLines) {
    // A line starting with "+" is printed in the add-on style, all others in the item style.
    addText(line, line.trimmed().startsWith(u'+') ? fonts.addon : fonts.item, LayoutAlign::left);
  }
  steps.emplace_back(Rule{});
  addText(QStringLiteral("Total Qty : ") + slip.total, fonts.total, LayoutAlign::center);

  double height = kKitchenMargin;
  for (const auto& step : steps) {
    // A bar takes 24 and a text its height plus a gap of 8; the painting loop below must advance
    // by the same amounts, or the last lines run off the page.
    height += std::holds_alternative<Rule>(step) ? 24 : std::get<StyledTextLayout>(step).height() + 8;
  }
  QImage page = whitePage(width, height + kKitchenMargin, "Could not encode kitchen PNG");
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  double y = kKitchenMargin;
  for (const auto& step : steps) {
    if (std::holds_alternative<Rule>(step)) {
      // 11 above, the 2 of the bar and 11 below make up its 24.
      painter.fillRect(QRectF(kKitchenMargin, y + 11, content, 2), Qt::black);
      y += 24;
    } else {
      const StyledTextLayout& text = std::get<StyledTextLayout>(step);
      text.paint(painter, QPointF(kKitchenMargin, y), Qt::black);
      y += text.height() + 8;
    }
  }
  // The painter must let go of the image before the page is handed back.
  painter.end();
  return page;
}

QByteArray ReceiptPngRenderer::renderKitchenSlip(const KitchenSlipDrawing& slip, const KotFontSizes& fonts,
                                                 int paperWidthMm) {
  return encodePng(drawKitchenSlip(slip, fonts, paperWidthMm), "Could not encode kitchen PNG");
}

QImage ReceiptPngRenderer::drawStyledTextLines(const QList<ReceiptStyledLine>& lines, int paperWidthMm, double fontPx,
                                               bool thermalBold) {
  const int width = styledPageWidth(paperWidthMm);
  const double pad = thermalBold ? 10 : 16;
  const double content = width - 2 * pad;
  // Room for the value column: with thermalBold at 576 dots the content is 576 - 20 = 556, and
  // values wrap at 222.4.
  const double valueWidth = 0.4 * content;

  QList<ReceiptStyledLine> shown;
  for (const ReceiptStyledLine& line : lines) {
    if (!line.text.trimmed().isEmpty()) shown.append(line);
  }
  // With nothing to show, one blank line still gives a valid small page instead of an error.
  if (shown.isEmpty()) shown.append(ReceiptStyledLine{QStringLiteral(" "), false, ReceiptLineAlign::left});

  const QStringList families = thermalBold ? ThermalReceiptFonts::pageFamilies() : ThermalReceiptFonts::monoFamilies();
  const QFont boldFont = ThermalReceiptFonts::font(families, fontPx, thermalBold ? 700 : 400);
  // With thermalBold, plain text is lighter and slightly smaller: 24 becomes 22.08. Without it
  // both fonts are the same, so a line's bold flag changes nothing.
  const QFont plainFont = ThermalReceiptFonts::font(families, thermalBold ? 0.92 * fontPx : fontPx, thermalBold ? 500 : 400);

  // A rule row has no layouts; any other row has a main text, and a value only when the line was
  // split.
  struct Row {
    bool rule = false;
    std::optional<StyledTextLayout> main;
    std::optional<StyledTextLayout> value;
    double height = 0;
  };
  std::vector<Row> rows;
  for (const ReceiptStyledLine& line : shown) {
    Row row;
    // Tested before the column split, so a line of dashes broken by nothing else is drawn as a bar
    // and not as text.
    if (isRuleLine(line.text)) {
      row.rule = true;
      row.height = thermalBold ? 14 : 10;
      rows.push_back(std::move(row));
      continue;
    }
    const std::optional<std::pair<QString, QString>> columns =
        thermalBold ? splitColumns(line.text) : std::optional<std::pair<QString, QString>>{};
    const QString mainText = columns ? columns->first : line.text;
    const double mainWidth = columns ? 0.62 * content : content;
    // The direction is decided from each column's own text, so an Arabic label and a Latin value
    // on one line each read correctly. A split line ignores its own alignment: label left, value
    // right.
    row.main = laidOut(mainText, line.bold ? boldFont : plainFont, kStyledLineHeight,
                       columns ? LayoutAlign::left : layoutAlign(line.align), ThermalPrintText::containsArabic(mainText),
                       mainWidth, mainWidth);
    double height = cappedHeight(*row.main);
    if (columns) {
      // The value uses the plain font even on a bold line. No box width is given; painting reads
      // the resulting one to place the value.
      row.value = laidOut(columns->second, plainFont, kStyledLineHeight, LayoutAlign::right,
                          ThermalPrintText::containsArabic(columns->second), valueWidth);
      // The taller column sets the row height, so a wrapped value does not run into the next row.
      height = std::max(height, cappedHeight(*row.value));
    }
    row.height = height + (thermalBold ? 8 : 4);
    rows.push_back(std::move(row));
  }

  double height = 2 * pad;
  for (const Row& row : rows) height += row.height;
  QImage page = whitePage(width, height, "Could not encode receipt PNG");
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  double y = pad;
  for (const Row& row : rows) {
    if (row.rule) {
      // The bar sits 4 below the row's top; the rest of the row's 14 or 10 is the space under it.
      painter.fillRect(QRectF(pad, y + 4, content, thermalBold ? 2 : 1.5), Qt::black);
    } else {
      paintCapped(painter, *row.main, QPointF(pad, y), row.main->boxWidth());
      if (row.value) {
        const double valueBox = row.value->boxWidth();
        // Puts the box's right edge on the right margin: with 576 dots, a margin of 10 and a box
        // of 100, x is 10 + 556 - 100 = 466.
        paintCapped(painter, *row.value, QPointF(pad + content - valueBox, y), valueBox);
      }
    }
    y += row.height;
  }
  painter.end();
  return page;
}

QByteArray ReceiptPngRenderer::renderStyledTextLines(const QList<ReceiptStyledLine>& lines, int paperWidthMm,
                                                     double fontPx, bool thermalBold) {
  const QByteArray png = encodePng(drawStyledTextLines(lines, paperWidthMm, fontPx, thermalBold),
                                   "Could not encode receipt PNG");
  // Only the thermalBold page is reduced to pure black and white; the other keeps its smooth grey
  // edges.
  return thermalBold ? solidBlack(png) : png;
}

}  // namespace orvo
