#include "features/pos/widgets/pos_text_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace orvo {

namespace {

struct LaidOut {
  std::vector<QString> lines;
  bool cut = false;
};

// Breaks the text into at most maxLines lines of `width`; the last kept line takes the rest of the text,
// cut with an ellipsis when it is too long.
LaidOut layOut(const PosTextBlock& block, qreal width) {
  LaidOut out;
  if (block.text.isEmpty() || width <= 0) return out;
  const QFontMetricsF metrics(block.font);
  QTextLayout layout(block.text, block.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  const int maxLines = std::max(1, block.maxLines);
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const int start = line.textStart();
    if (static_cast<int>(out.lines.size()) == maxLines - 1) {
      const QString rest = block.text.mid(start).trimmed();
      const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
      out.cut = elided != rest;
      out.lines.push_back(elided);
      break;
    }
    out.lines.push_back(block.text.mid(start, line.textLength()).trimmed());
  }
  layout.endLayout();
  return out;
}

qreal lineStep(const PosTextBlock& block) {
  const QFontMetricsF metrics(block.font);
  if (block.lineHeight > 0) return block.font.pixelSize() > 0 ? block.font.pixelSize() * block.lineHeight
                                                               : metrics.height() * block.lineHeight;
  return metrics.lineSpacing();
}

}  // namespace

qreal posTextHeight(const PosTextBlock& block, qreal width) {
  return layOut(block, width).lines.size() * lineStep(block);
}

bool posTextFits(const PosTextBlock& block, qreal width) {
  if (block.text.isEmpty()) return true;
  const QFontMetricsF metrics(block.font);
  // Every word must fit a line whole, and the words must fit the lines.
  for (const QString& word : block.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (metrics.horizontalAdvance(word) > width + 0.5) return false;
  }
  QTextLayout layout(block.text, block.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  int count = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    ++count;
  }
  layout.endLayout();
  return count <= std::max(1, block.maxLines);
}

void drawPosText(QPainter& painter, const PosTextBlock& block, const QRectF& box) {
  const LaidOut out = layOut(block, box.width());
  if (out.lines.empty()) return;
  const qreal step = lineStep(block);
  const qreal total = step * out.lines.size();
  qreal y = box.top();
  if (block.alignment & Qt::AlignVCenter) y = box.top() + (box.height() - total) / 2;
  if (block.alignment & Qt::AlignBottom) y = box.bottom() - total;
  painter.save();
  painter.setFont(block.font);
  Qt::Alignment horizontal = block.alignment & Qt::AlignHorizontal_Mask;
  for (const QString& line : out.lines) {
    // Each line keeps its own direction: an Arabic name is laid out right to left inside its box. The
    // letters may reach past a line step shorter than the font (the descenders of g, q and y, Arabic
    // marks): they are drawn whole, never cut at the step's edges.
    const int direction = line.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter.drawText(QRectF(box.left(), y, box.width(), step),
                     static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextDontClip | direction, line);
    y += step;
  }
  painter.restore();
}

qreal posFittingPixelSize(PosTextBlock block, qreal width, qreal maxPx, qreal minPx, qreal maxHeight) {
  for (qreal px = maxPx; px > minPx; px -= 0.5) {
    block.font.setPixelSize(std::max(1, qRound(px)));
    if (posTextFits(block, width) && (maxHeight <= 0 || posTextHeight(block, width) <= maxHeight + 0.5)) return px;
  }
  return minPx;
}

}  // namespace orvo
