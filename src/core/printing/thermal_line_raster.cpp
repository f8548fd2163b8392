/*
 * Turns receipt text into one-bit images whose rows can go to a thermal printer. Text is split by
 * script into styled runs, laid out in units of half a printer dot, painted through a half-scale
 * painter onto a white canvas, and then thresholded to black and white. Single lines, key and
 * value pairs, framed text and table rows all take this path and differ in how they choose the
 * canvas size and place the text; the solid rule alone is filled directly. Input with nothing to
 * draw gives no image rather than a blank one.
 */
#include "core/printing/thermal_line_raster.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/printing/esc_pos_generator.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/text_metrics_device.h"
#include "core/printing/thermal_paper_width.h"
#include "core/printing/thermal_print_text.h"
#include "core/printing/thermal_receipt_fonts.h"

namespace orvo {

namespace {

// In layout units, so 6 here is a margin of 3 printer dots.
constexpr int kInset = 6;

// There is no bold parameter: Arabic is always set at weight 700, so boldness can reach it only
// through the font size the caller passes.
StyledRun arabicRun(const QString& text, double fontSize) {
  return {text, ThermalReceiptFonts::font({ThermalReceiptFonts::arabicFamily()}, fontSize, 700, 0.0), 1.08};
}

StyledRun unicodeRun(const QString& text, bool bold, double fontSize) {
  return {text, ThermalReceiptFonts::font({ThermalReceiptFonts::cjkFamily()}, fontSize, bold ? 700 : 500, 0.1), 1.05};
}

StyledRun latinRun(const QString& text, bool bold, double fontSize) {
  return {text, ThermalReceiptFonts::font({ThermalReceiptFonts::latinFamily()}, fontSize, bold ? 700 : 500, 0.2), 1.05};
}

// Only prepares the layout. The caller has to run layout() on the result before reading its sizes
// or painting it, as each render method here does.
StyledTextLayout rasterLayout(const QString& text, bool bold, double fontSize, LayoutAlign align, bool rtl) {
  StyledTextOptions options;
  options.align = align;
  options.rightToLeft = rtl;
  options.heightAppliesToFirstAscent = false;
  options.heightAppliesToLastDescent = false;
  return StyledTextLayout(ThermalLineRaster::buildMixedSpan(text, bold, fontSize), options);
}

// Lines are laid out at twice the printer's resolution (sizes and insets below are in those units) and
// drawn straight at the printer's: the canvas holds half of each side, rounded up, and its painter halves
// everything drawn. One scale for every line, so the glyphs drawn once are reused by the lines after.
// The white is written through the cache: the text drawn next and the thresholding after it read the canvas
// again at once, where QImage::fill writes a large canvas straight to memory past the cache.
QImage whiteCanvas(int width, int height) {
  // Rounding up keeps the last half dot: a width of 213 units needs 107 dots, where plain division
  // would give 106 and cut the edge.
  QImage canvas = TextMetricsDevice::image((width + 1) / 2, (height + 1) / 2);
  // Filling the pixels as one run of 32-bit words is valid only for this format and when rows
  // carry no padding. A null image, left by a failed allocation, does not have this format and
  // goes to fill, which ignores it.
  if (canvas.format() == QImage::Format_RGB32 && canvas.bytesPerLine() == 4 * canvas.width()) {
    std::fill_n(reinterpret_cast<quint32*>(canvas.bits()), static_cast<size_t>(canvas.sizeInBytes() / 4), 0xffffffffu);
  } else {
    canvas.fill(Qt::white);
  }
  return canvas;
}

// Has to run before anything is drawn or clipped, because callers give all coordinates, clip
// rectangles included, in layout units.
void prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.scale(0.5, 0.5);
}

// The target is the canvas's own width, so finalizeForThermal takes its threshold-only route
// without resampling, as long as the height is within kMaxFinishedHeight.
std::optional<QImage> finish(const QImage& canvas) { return ThermalLineRaster::finalizeForThermal(canvas, canvas.width()); }

// A finished raster holds one bit a dot, the first dot in a byte's top bit, and a set bit is black: the
// rows are the printer's own raster rows. It starts white, the padding of its rows included.
QImage oneBitRaster(int width, int height) {
  QImage image(width, height, QImage::Format_Mono);
  if (!image.isNull()) {
    image.setColorTable(EscPosGenerator::rasterColours());
    image.fill(0);
  }
  return image;
}

// Packs a row of black marks (0 or 1, one a dot) into its bits; the bits past the last dot stay clear.
void packRow(const uchar* black, uchar* out, int width) {
  const int whole = width / 8;
  for (int i = 0; i < whole; ++i) {
    const uchar* b = black + 8 * i;
    out[i] = static_cast<uchar>(b[0] << 7 | b[1] << 6 | b[2] << 5 | b[3] << 4 | b[4] << 3 | b[5] << 2 | b[6] << 1 | b[7]);
  }
  // The remaining dots fill the last byte from its top bit down. With a width of 10, rest is 2 and
  // dots 8 and 9 go to bits 7 and 6, so two black dots give 0xC0.
  if (const int rest = width % 8) {
    uchar last = 0;
    for (int k = 0; k < rest; ++k) last = static_cast<uchar>(last | black[8 * whole + k] << (7 - k));
    out[whole] = last;
  }
}

// Rounds up so that a fraction of a unit is not cut from the bottom. Content taller than
// kMaxCanvasHeight is not scaled down; what lies below the limit falls outside the canvas.
int clampHeight(double height, int low) {
  return std::clamp(static_cast<int>(std::ceil(height)), low, ThermalLineRaster::kMaxCanvasHeight);
}

}  // namespace

int ThermalLineRaster::paperDots(int paperWidthMm) { return paper_geometry::paperDots(paperWidthMm); }

// Gives one run per segment, in text order, with the typeface chosen by script. The Arabic flag is
// tested first because Arabic letters also lie outside Latin-1 and would otherwise get the CJK
// family.
QList<StyledRun> ThermalLineRaster::buildMixedSpan(const QString& text, bool bold, double fontSize) {
  const QList<TextSegment> segments = ThermalPrintText::splitSegments(text);
  // Text without segments, such as the empty side of a key and value line, still gets one run, so
  // the layout always has a font to work with.
  if (segments.isEmpty()) return {latinRun(text, bold, fontSize)};
  QList<StyledRun> runs;
  for (const TextSegment& segment : segments) {
    if (segment.isArabic) {
      runs.append(arabicRun(segment.text, fontSize));
    } else if (ThermalPrintText::containsNonLatin1(segment.text)) {
      runs.append(unicodeRun(segment.text, bold, fontSize));
    } else {
      runs.append(latinRun(segment.text, bold, fontSize));
    }
  }
  return runs;
}

// Recognises closing lines by their content. In renderLine a match forces the full-width canvas
// and takes the direction from the line's own letters instead of the caller's. For example, "**
// shop **" does not match, while "Simplified Tax Invoice **" does.
bool ThermalLineRaster::isFooterTailLine(const QString& input) {
  const QString text = input.trimmed();
  static const QString kInvoice = QStringLiteral("فاتورة");
  static const QString kSimplified = QStringLiteral("فاتورة ضريبية مبسطة");
  static const QRegularExpression kArrowsOrStars(QStringLiteral("[>*]{2,}"));
  if (text.contains(QLatin1String(">>"))) return true;
  if (text.contains(QLatin1String("****")) && text.contains(kInvoice)) return true;
  if (text.contains(kSimplified) && (text.contains(QLatin1String("<<")) || text.contains(QLatin1String(">>")))) {
    return true;
  }
  // The pattern accepts two or more arrows or stars in any mix, so "*>" is enough, but only beside
  // the English title.
  return text.contains(QLatin1String("Simplified Tax Invoice")) && kArrowsOrStars.match(text).hasMatch();
}

// Reduces a drawing to black and white at the target width by one of three routes: a plain
// threshold when the size already fits, direct 2 x 2 averaging when it is exactly double, and a
// smooth resize otherwise. On every route a level below 160 becomes black. Returns nothing for an
// empty drawing, a target width below 1 or a failed allocation.
std::optional<QImage> ThermalLineRaster::finalizeForThermal(const QImage& drawing, int targetWidth) {
  if (drawing.isNull() || drawing.width() < 1 || drawing.height() < 1 || targetWidth < 1) return std::nullopt;
  // Canvases are opaque RGB32; anything else is read as plain ARGB.
  const bool opaque = drawing.format() == QImage::Format_RGB32;
  const QImage source = opaque || drawing.format() == QImage::Format_ARGB32
                            ? drawing
                            : drawing.convertToFormat(QImage::Format_ARGB32);
  if (source.isNull()) return std::nullopt;
  const int width = source.width();
  const int height = source.height();
  // The grey level of a pixel. Drawn text is black on white, so nearly every pixel is already grey and is
  // its own level (the weights add up to one); only a coloured pixel takes the weighted sum.
  const auto level = [opaque](QRgb p) {
    // Nearly transparent pixels count as white whatever their colour. Above that limit alpha is
    // ignored rather than blended: a black pixel with alpha 23 is left white, one with alpha 24
    // prints black.
    if (!opaque && qAlpha(p) <= 23) return 255;
    const int r = qRed(p);
    const int g = qGreen(p);
    const int b = qBlue(p);
    // Pure red comes to 76 and prints black; pure yellow comes to 226 and stays white.
    return (r == g && g == b) ? r : static_cast<int>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
  };
  // The height follows the proportions, so 800 x 100 at a target of 400 becomes 50. When the upper
  // limit applies, the picture is squeezed vertically by the resize, not cropped.
  const int targetHeight = std::clamp(
      static_cast<int>(std::lround(static_cast<double>(targetWidth) * height / width)), 1, kMaxFinishedHeight);
  QImage result = oneBitRaster(targetWidth, targetHeight);
  if (result.isNull()) return std::nullopt;
  std::vector<uchar> black(static_cast<size_t>(targetWidth));
  if (width == targetWidth && height == targetHeight) {
    // Drawn at the printer's resolution: each pixel is only thresholded. An opaque grey pixel (all that
    // drawn text leaves) is its own level: a row is read that way in one go, and only a row that holds
    // a coloured pixel is read again with the weighted sum.
    for (int y = 0; y < height; ++y) {
      const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      // Rows that may hold transparency start as coloured, because only level() looks at alpha.
      bool coloured = !opaque;
      if (opaque) {
        quint32 mixed = 0;
        for (int x = 0; x < width; ++x) {
          const quint32 p = in[x];
          const quint32 blue = p & 0xffu;
          // Multiplying by 0x010101 repeats the blue byte in all three channels, so the XOR is
          // zero exactly when red, green and blue are equal: 0x808080 gives 0, 0xff8000 does not.
          // Gathering the differences with OR avoids a branch per pixel; one non-zero result makes
          // the whole row be read again below.
          mixed |= (p & 0xffffffu) ^ (blue * 0x010101u);
          black[static_cast<size_t>(x)] = blue < 160 ? 1 : 0;
        }
        coloured = mixed != 0;
      }
      if (coloured) {
        for (int x = 0; x < width; ++x) black[static_cast<size_t>(x)] = level(in[x]) < 160 ? 1 : 0;
      }
      packRow(black.data(), result.scanLine(y), width);
    }
    return result;
  }
  if (width == 2 * targetWidth && height == 2 * targetHeight) {
    // Halved both ways: the averaging resize takes the floor of each 2 x 2 block's mean,
    // so the block is summed here directly.
    for (int y = 0; y < targetHeight; ++y) {
      const QRgb* top = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
      const QRgb* bottom = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y + 1));
      for (int x = 0; x < targetWidth; ++x) {
        const int sum = level(top[2 * x]) + level(top[2 * x + 1]) + level(bottom[2 * x]) + level(bottom[2 * x + 1]);
        // Two black and two white pixels average 127 and give a black dot; one black and three
        // white average 191 and give a white one.
        black[static_cast<size_t>(x)] = (sum >> 2) < 160 ? 1 : 0;
      }
      packRow(black.data(), result.scanLine(y), targetWidth);
    }
    return result;
  }
  // Grey levels kept in all three channels so the averaging resize works on them.
  QImage grey(source.size(), QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int value = level(in[x]);
      out[x] = qRgb(value, value, value);
    }
  }
  const QImage sized = (width != targetWidth || height != targetHeight)
                           ? grey.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           : grey;
  if (sized.isNull()) return std::nullopt;
  for (int y = 0; y < targetHeight; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(sized.constScanLine(y));
    // All three channels hold the same grey, so red alone is enough.
    for (int x = 0; x < targetWidth; ++x) black[static_cast<size_t>(x)] = qRed(in[x]) < 160 ? 1 : 0;
    packRow(black.data(), result.scanLine(y), targetWidth);
  }
  return result;
}

// Measures the text unwrapped first. A single line that fits gets a canvas only as wide as its
// content plus the insets; text with line breaks, justified text, tail lines and anything too long
// are laid out again across the full paper width. Blank text gives no image.
std::optional<QImage> ThermalLineRaster::renderLine(LayoutAlign align, bool big, bool bold, int paperWidthMm,
                                                    bool rightToLeft, const Json& size, const QString& input) {
  const QString text = input.trimmed();
  if (text.isEmpty()) return std::nullopt;
  double dots = PosPrintBlockUtils::thermalFontDots(size, paperWidthMm);
  if (bold && !big) dots += 0.5;
  // The last doubling converts dots to layout units. With a base of 24 dots, normal text is 48
  // units, bold is 49 and big is 96; big text does not get the extra half dot for bold.
  const double fontSize = (big ? dots * 2 : dots) * 2;
  const int paper = paperDots(paperWidthMm);
  const int canvasWidth = 2 * paper;
  const int maxLine = std::clamp(canvasWidth - 2 * kInset, 16, canvasWidth);
  const bool tail = isFooterTailLine(text);
  const bool rtl = tail ? PosPrintBlockUtils::hasArabic(text) : rightToLeft;

  StyledTextLayout measured = rasterLayout(text, bold, fontSize, align, rtl);
  measured.layout();
  const double content = measured.contentWidth();
  // Justified text needs the whole line to spread over, and a tail line is kept at full width even
  // when it is short.
  if (!text.contains(QLatin1Char('\n')) && align != LayoutAlign::justify && !tail && content <= maxLine) {
    const int width = std::clamp(static_cast<int>(std::ceil(content)), 1, maxLine);
    const int height = clampHeight(measured.height(), 1);
    QImage canvas = whiteCanvas(width + 2 * kInset, height + 2 * kInset);
    {
      // The inner block ends the painter before finish reads the canvas; the other render methods
      // are scoped the same way.
      QPainter painter(&canvas);
      prepare(painter);
      const double x = PosPrintBlockUtils::rasterPaintX(align, rtl, width, kInset, content);
      measured.paint(painter, QPointF(x, kInset));
    }
    return finish(canvas);
  }
  StyledTextLayout full = rasterLayout(text, bold, fontSize, align, rtl);
  // Equal limits fix the layout box to the full line, so the alignment works across the paper and
  // not just within the text's own width.
  full.layout(maxLine, maxLine);
  const int height = clampHeight(full.height(), 1);
  QImage canvas = whiteCanvas(canvasWidth, height + 2 * kInset);
  {
    QPainter painter(&canvas);
    prepare(painter);
    painter.setClipRect(0, 0, canvasWidth, height + 2 * kInset);
    full.paint(painter, QPointF(kInset, kInset));
  }
  return finish(canvas);
}

// Draws the key from the left inset and the value against the right one, both starting at the same
// height. Either side may be empty, but not both.
std::optional<QImage> ThermalLineRaster::renderKvLine(bool bold, const QString& keyInput, LayoutAlign keyAlign,
                                                      int paperWidthMm, const Json& size, const QString& valueInput) {
  const QString key = keyInput.trimmed();
  const QString value = valueInput.trimmed();
  if (key.isEmpty() && value.isEmpty()) return std::nullopt;
  const int paper = paperDots(paperWidthMm);
  const int columns = paperWidthMm > 70 ? 48 : (paperWidthMm > 58 ? 42 : 32);
  // Caps the font at twice the width of one character column: 576 dots in 48 columns allow at most
  // 24 dots, however large the requested size. Bold adds its half dot after the cap.
  const double dots = std::min(PosPrintBlockUtils::thermalFontDots(size, paperWidthMm), 2.0 * paper / columns);
  const double fontSize = (dots + (bold ? 0.5 : 0)) * 2;
  const int canvasWidth = 2 * paper;
  const double inner = canvasWidth - 2.0 * kInset;

  StyledTextLayout keyLayout = rasterLayout(key, bold, fontSize, keyAlign, false);
  // The key wraps at 58 percent of the inner width: a canvas of 1152 units has 1140 inside the
  // insets, which leaves the key about 661.
  keyLayout.layout(inner - 0.42 * inner);
  StyledTextLayout valueLayout = rasterLayout(value, bold, fontSize, LayoutAlign::left, PosPrintBlockUtils::hasArabic(value));
  valueLayout.layout(inner);
  // The value is laid out left-aligned and then shifted as a block so that its right edge meets
  // the inset: 200 units wide on a 1152 canvas starts at 946. The clamp stops a wide value from
  // starting left of the inset.
  const double valueX =
      std::clamp(canvasWidth - kInset - valueLayout.contentWidth(), double(kInset), double(canvasWidth - kInset));
  // The taller side sets the height and an empty side counts as zero. The insets are already
  // included, so nothing is added when the canvas is made.
  const int height = std::clamp(
      2 * kInset + static_cast<int>(std::max(std::ceil(key.isEmpty() ? 0 : keyLayout.height()),
                                             std::ceil(value.isEmpty() ? 0 : valueLayout.height()))),
      4, kMaxCanvasHeight);
  QImage canvas = whiteCanvas(canvasWidth, height);
  {
    QPainter painter(&canvas);
    prepare(painter);
    if (!key.isEmpty()) keyLayout.paint(painter, QPointF(kInset, kInset));
    if (!value.isEmpty()) valueLayout.paint(painter, QPointF(valueX, kInset));
  }
  return finish(canvas);
}

// The frame always spans the whole paper, however short the text; the text wraps inside it and the
// height grows with the lines.
std::optional<QImage> ThermalLineRaster::renderBorderedText(LayoutAlign align, bool bold, int paperWidthMm,
                                                            const Json& size, const QString& input) {
  const QString text = input.trimmed();
  if (text.isEmpty()) return std::nullopt;
  constexpr double kPad = 8;
  constexpr double kStroke = 2.5;
  const int paper = paperDots(paperWidthMm);
  const int canvasWidth = 2 * paper;
  const double fontSize = (PosPrintBlockUtils::thermalFontDots(size, paperWidthMm) + (bold ? 0.5 : 0)) * 2;
  const bool rtl = PosPrintBlockUtils::textDirectionIsRtl(text);
  StyledTextLayout layout = rasterLayout(text, bold, fontSize, align, rtl);
  // Padding and stroke are taken off on both sides: 1152 units leave 1131 for the text.
  layout.layout(std::max(16.0, canvasWidth - 2 * kPad - 2 * kStroke));
  const int height = clampHeight(layout.height() + 2 * kPad + 2 * kStroke, 12);
  QImage canvas = whiteCanvas(canvasWidth, height);
  {
    QPainter painter(&canvas);
    prepare(painter);
    painter.setPen(QPen(Qt::black, kStroke));
    painter.setBrush(Qt::NoBrush);
    // A pen draws centred on its path, so the rectangle is moved in by half a stroke to keep the
    // full line width on the canvas.
    painter.drawRect(QRectF(kStroke / 2, kStroke / 2, canvasWidth - kStroke, height - kStroke));
    const double content = layout.boxWidth();
    // Left, start and justify keep this position just inside the frame; the branches below move
    // the box for the other alignments.
    double x = kPad + kStroke;
    if (align == LayoutAlign::center) {
      x = (canvasWidth - content) / 2;
    } else if (align == LayoutAlign::right || align == LayoutAlign::end) {
      x = canvasWidth - kPad - kStroke - content;
    }
    layout.paint(painter, QPointF(x, kPad + kStroke));
  }
  return finish(canvas);
}

// Relative column weights for renderBorderedTableRow, one per cell. Rows of three or five cells
// have fixed weights and ignore colspan. Otherwise the position's base is multiplied by a colspan
// held between 1 and 8, so two cells spanning 2 and 1 columns get 6 and 3.
QList<int> ThermalLineRaster::tableColFlex(const QList<PrintTableCell>& cells) {
  if (cells.size() == 1 && cells.front().colspan >= 4) return {14};
  if (cells.size() == 3) return {5, 5, 4};
  if (cells.size() == 5) return {6, 2, 2, 2, 2};
  static constexpr int kBase[4] = {3, 3, 2, 8};
  QList<int> flex;
  for (int i = 0; i < cells.size(); ++i) flex.append((i < 4 ? kBase[i] : 1) * std::clamp(cells[i].colspan, 1, 8));
  return flex;
}

std::optional<QImage> ThermalLineRaster::renderBorderedTableRow(const QList<PrintTableCell>& cells, double fontSizeValue,
                                                                int paperWidthMm, bool boldRow) {
  if (cells.isEmpty()) return std::nullopt;
  const auto blankOrSkip = [](const PrintTableCell& cell) {
    return cell.skip || cell.text.value_or(QString()).trimmed().isEmpty();
  };
  const bool allBlank = std::all_of(cells.begin(), cells.end(), blankOrSkip);
  const bool anyBorder = std::any_of(cells.begin(), cells.end(), [](const PrintTableCell& c) { return c.borders.any(); });
  // A row without text is dropped only when no cell asks for a border; otherwise it is drawn as an
  // empty framed row.
  if (allBlank && !anyBorder) return std::nullopt;

  constexpr double kPad = 6;
  constexpr double kStroke = 2.5;
  const int paper = paperDots(paperWidthMm);
  const int canvasWidth = 2 * paper;
  const QList<int> flex = tableColFlex(cells);
  int total = 0;
  for (const int f : flex) total += f;
  total = std::clamp(total, 1, 1000);
  QList<int> widths;
  int used = 0;
  for (int i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size()) {
      const int w = static_cast<int>(std::floor(static_cast<double>(canvasWidth) * flex[i] / total));
      widths.append(w);
      used += w;
    } else {
      // The last cell takes what rounding down left over, so the widths always add up to the
      // canvas: weights 5, 5, 4 on 1152 units give 411, 411 and 330.
      widths.append(canvasWidth - used);
    }
  }
  // A bold row enlarges every cell by half a dot, whereas a cell that is bold by itself gets only
  // the heavier weight.
  const double fontSize = (PosPrintBlockUtils::thermalFontDots(Json(fontSizeValue), paperWidthMm) + (boldRow ? 0.5 : 0)) * 2;
  // One slot per cell, so indexes match those of cells and widths; blank and skipped cells leave
  // theirs empty and are drawn with borders only.
  std::vector<std::optional<StyledTextLayout>> layouts(cells.size());
  double textHeight = 0;
  for (int i = 0; i < cells.size(); ++i) {
    // This test also covers a cell with no text value, which is why the optional can be
    // dereferenced on the next line.
    if (blankOrSkip(cells[i])) continue;
    const QString text = cells[i].text->trimmed();
    // A cell 411 units wide leaves 394 for text after padding and strokes. Very narrow cells still
    // get 8, so the layout is not given a zero or negative width.
    const double maxWidth = std::clamp(widths[i] - 2 * kPad - 2 * kStroke, 8.0, std::max(8.0, double(widths[i])));
    StyledTextLayout layout = rasterLayout(text, boldRow || cells[i].bold, fontSize, cells[i].align,
                                           PosPrintBlockUtils::textDirectionIsRtl(text));
    layout.layout(maxWidth);
    textHeight = std::max(textHeight, layout.height());
    layouts[i] = std::move(layout);
  }
  const int height = clampHeight(textHeight + 2 * kPad + 2 * kStroke, 12);
  QImage canvas = whiteCanvas(canvasWidth, height);
  {
    QPainter painter(&canvas);
    prepare(painter);
    double x = 0;
    for (int i = 0; i < cells.size(); ++i) {
      const double w = widths[i];
      // A cell that names no side is framed on all four; one that names some gets just those.
      // Neighbouring cells share the same x for their common edge, so two drawn sides overlap into
      // one line.
      const PrintTableCellBorders sides = cells[i].borders.any() ? cells[i].borders : PrintTableCellBorders::all();
      painter.setPen(QPen(Qt::black, kStroke));
      if (sides.top) painter.drawLine(QPointF(x, 0), QPointF(x + w, 0));
      if (sides.bottom) painter.drawLine(QPointF(x, height), QPointF(x + w, height));
      if (sides.left) painter.drawLine(QPointF(x, 0), QPointF(x, height));
      if (sides.right) painter.drawLine(QPointF(x + w, 0), QPointF(x + w, height));
      if (layouts[i]) {
        const StyledTextLayout& layout = *layouts[i];
        const double content = layout.boxWidth();
        double textX = x + kPad + kStroke;
        if (cells[i].align == LayoutAlign::center) {
          textX = x + (w - content) / 2;
        } else if (cells[i].align == LayoutAlign::right || cells[i].align == LayoutAlign::end) {
          textX = x + w - kPad - kStroke - content;
        }
        // Keeps the start of the text between the cell's side strokes even when the box is wider
        // than the cell. The inner max keeps the upper bound from dropping below the lower one,
        // which std::clamp requires.
        textX = std::clamp(textX, x + kStroke, std::max(x + kStroke, x + w - kStroke));
        // The clip holds for this cell alone. Without the restore it would also cut off the
        // borders and text of the cells drawn after it.
        painter.save();
        painter.setClipRect(QRectF(x + kStroke, kStroke, std::max(1.0, w - 2 * kStroke), std::max(1.0, height - 2 * kStroke)));
        layout.paint(painter, QPointF(textX, kPad + kStroke));
        painter.restore();
      }
      x += w;
    }
  }
  return finish(canvas);
}

// Built directly at the printer's resolution, two dots high and as wide as the paper, so it needs
// no canvas or threshold. Index 1 is black, as in the other finished rasters.
QImage ThermalLineRaster::renderSolidRule(int paperWidthMm) {
  QImage rule = oneBitRaster(paperDots(paperWidthMm), 2);
  rule.fill(1);
  return rule;
}

}  // namespace orvo
