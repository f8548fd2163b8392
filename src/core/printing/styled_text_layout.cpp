/*
 * Turns a list of styled runs into one positioned paragraph and paints it. layout() joins the runs
 * into a single text with one format range per run, lets QTextLayout break it into lines, then
 * positions the lines and adds up the height itself. paint() draws what the last layout() left
 * behind, choosing by size on the device between the plain draw and glyph runs with replaced
 * faces. Until layout() has run, the line count is zero and painting does nothing.
 */
#include "core/printing/styled_text_layout.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/printing/text_metrics_device.h"
#include "core/printing/thermal_receipt_fonts.h"

namespace orvo {

namespace {

// The largest glyph, in device pixels, that Qt draws from its glyph cache; larger ones are outlines.
double largestCachedGlyph() {
  static const double size = [] {
    const int fromEnvironment = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
    return fromEnvironment > 0 ? fromEnvironment : 64.0;
  }();
  return size;
}

bool drawnAsOutlines(const QGlyphRun& run, const QTransform& transform) {
  // The determinant is the factor on area, so its root is a mean scale: 2 across by 3 down gives
  // about 2.45, which takes a 28 px font to about 69, past a limit of 64. The absolute value keeps
  // the root defined for mirrored text.
  const double scale = std::sqrt(std::abs(transform.determinant()));
  return run.rawFont().pixelSize() * scale > largestCachedGlyph();
}

// The character format of a font. A receipt sets the same few fonts on line after line, and setting a
// font on a format writes each of its properties, so the formats are kept per thread and shared.
QTextCharFormat formatOf(const QFont& font) {
  thread_local QHash<QFont, QTextCharFormat> formats;
  if (const auto found = formats.constFind(font); found != formats.constEnd()) return *found;
  if (formats.size() >= 64) formats.clear();
  QTextCharFormat format;
  format.setFont(font);
  formats.insert(font, format);
  return format;
}

}  // namespace

StyledTextLayout::StyledTextLayout(QList<StyledRun> runs, StyledTextOptions options)
    : runs_(std::move(runs)), options_(options) {}

StyledTextLayout::~StyledTextLayout() = default;
StyledTextLayout::StyledTextLayout(StyledTextLayout&&) noexcept = default;
StyledTextLayout& StyledTextLayout::operator=(StyledTextLayout&&) noexcept = default;

int StyledTextLayout::lineCount() const { return layout_ ? layout_->lineCount() : 0; }

bool StyledTextLayout::isEmpty() const { return lineCount() == 0; }

void StyledTextLayout::layout(double maxWidth, double boxWidth) {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  double lineHeight = 0;
  double fontPx = 0;
  for (const StyledRun& run : runs_) {
    QString piece = run.text;
    // One character replaces one, so the run offsets stay true; QTextLayout breaks lines at the
    // separator, not at a newline.
    piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(text.size());
    range.length = static_cast<int>(piece.size());
    range.format = formatOf(run.font);
    // Set on this range's copy, so the cached format stays without underline for other layouts.
    if (options_.underline) range.format.setFontUnderline(true);
    formats.append(range);
    text += piece;
    lineHeight = std::max(lineHeight, run.lineHeight);
    fontPx = std::max(fontPx, run.font.pointSizeF() * TextMetricsDevice::kDpi / 72.0);
  }
  const QFont base = runs_.isEmpty() ? QFont() : runs_.front().font;
  layout_ = std::make_unique<QTextLayout>(text, base, TextMetricsDevice::device());
  layout_->setFormats(formats);
  QTextOption option;
  option.setTextDirection(options_.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(std::isfinite(maxWidth) ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  // Absolute left stops Qt from flipping lines to the right in right-to-left text; the x set below
  // is then the only shift.
  option.setAlignment(options_.align == LayoutAlign::justify ? Qt::AlignJustify : (Qt::AlignLeft | Qt::AlignAbsolute));
  option.setUseDesignMetrics(true);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);

  layout_->beginLayout();
  QList<QTextLine> lines;
  // A line needs a finite width: 1e7 serves as unbounded, and a zero or negative limit becomes 1.
  const double wrapWidth = std::isfinite(maxWidth) ? std::max(1.0, maxWidth) : 1e7;
  for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
    line.setLineWidth(wrapWidth);
    lines.append(line);
  }
  layout_->endLayout();

  contentWidth_ = 0;
  for (const QTextLine& line : lines) contentWidth_ = std::max<double>(contentWidth_, line.naturalTextWidth());
  // Without a box the text is as wide as its widest line, or as the wrap width once it had to wrap.
  const int paragraphs = static_cast<int>(text.count(QChar::LineSeparator)) + 1;
  // Each separator allows one more line without wrapping: two separators make 3 paragraphs, so a
  // fourth line proves a break at the width.
  wrapped_ = lines.size() > paragraphs;
  boxWidth_ = boxWidth >= 0 ? boxWidth : (wrapped_ ? std::max(contentWidth_, wrapWidth) : contentWidth_);
  if (options_.align == LayoutAlign::justify && std::isfinite(maxWidth)) boxWidth_ = std::max(boxWidth_, wrapWidth);

  double y = 0;
  for (int i = 0; i < lines.size(); ++i) {
    QTextLine& line = lines[i];
    const double ascent = line.ascent();
    const double descent = line.descent();
    const double natural = ascent + descent;
    double scaledAscent = ascent;
    double scaledDescent = descent;
    // Scales ascent and descent to the wanted box in their own proportion. With ascent 18, descent
    // 6, a 20 px font and a multiple of 1.5, the box is 30, split into 22.5 and 7.5.
    if (lineHeight > 0 && natural > 0 && fontPx > 0) {
      const double box = fontPx * lineHeight;
      scaledAscent = ascent * box / natural;
      scaledDescent = box - scaledAscent;
    }
    const double top = (i == 0 && !options_.heightAppliesToFirstAscent) ? ascent : scaledAscent;
    const double bottom = (i == lines.size() - 1 && !options_.heightAppliesToLastDescent) ? descent : scaledDescent;
    const double width = line.naturalTextWidth();
    double x = 0;
    if (options_.align != LayoutAlign::justify) {
      // Negative when a line is wider than the box: right alignment then moves it out past the
      // left edge, centring past both.
      const double free = boxWidth_ - width;
      switch (options_.align) {
        case LayoutAlign::center: x = free / 2; break;
        case LayoutAlign::right: x = free; break;
        case LayoutAlign::left: x = 0; break;
        case LayoutAlign::start: x = options_.rightToLeft ? free : 0; break;
        case LayoutAlign::end: x = options_.rightToLeft ? 0 : free; break;
        case LayoutAlign::justify: break;
      }
    }
    // Qt places a line by the top of its natural ascent, so the baseline lands at y + top: with
    // the 18 scaled to 22.5 above, the line starts 4.5 below y.
    line.setPosition(QPointF(x, y + top - ascent));
    y += top + bottom;
  }
  height_ = y;
}

void StyledTextLayout::paint(QPainter& painter, QPointF origin, const QColor& color) const {
  if (!layout_) return;
  painter.save();
  painter.setPen(color);
  const QTransform transform = painter.combinedTransform();
  // Text whose largest face is drawn from the glyph cache needs no look at its glyph runs.
  double largestPx = 0;
  for (const StyledRun& run : runs_) {
    const double px = run.font.pixelSize() > 0 ? run.font.pixelSize() : run.font.pointSizeF() * TextMetricsDevice::kDpi / 72.0;
    largestPx = std::max(largestPx, px);
  }
  if (largestPx * std::sqrt(std::abs(transform.determinant())) < largestCachedGlyph()) {
    layout_->draw(&painter, origin);
    painter.restore();
    return;
  }
  const QList<QGlyphRun> runs = layout_->glyphRuns();
  if (std::none_of(runs.begin(), runs.end(), [&](const QGlyphRun& run) { return drawnAsOutlines(run, transform); })) {
    layout_->draw(&painter, origin);
  } else {
    // Outlines come from faces of their own, so that a large line is drawn alike whatever text was
    // drawn before it.
    for (QGlyphRun run : runs) {
      // Tested run by run, so small text beside a large heading keeps its face; when no face of
      // its own is returned, the run is drawn with the one it has.
      if (drawnAsOutlines(run, transform)) {
        if (std::optional<QRawFont> own = ThermalReceiptFonts::ownOutlineFace(run.rawFont())) run.setRawFont(*own);
      }
      painter.drawGlyphRun(origin, run);
    }
  }
  painter.restore();
}

}  // namespace orvo
