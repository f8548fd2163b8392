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
  const LaidOut out = layOut(block, width);
  if (out.cut) return false;
  // A single word wider than the box breaks anywhere; count that as not fitting too.
  const QFontMetricsF metrics(block.font);
  for (const QString& line : out.lines) {
    if (metrics.horizontalAdvance(line) > width + 0.5) return false;
  }
  if (static_cast<int>(out.lines.size()) < std::max(1, block.maxLines)) return true;
  QTextLayout probe(block.text, block.font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  probe.setTextOption(option);
  probe.beginLayout();
  int count = 0;
  while (true) {
    QTextLine line = probe.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    ++count;
  }
  probe.endLayout();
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
    // Each line keeps its own direction: an Arabic name is laid out right to left inside its box.
    QTextOption option(horizontal | Qt::AlignVCenter);
    option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(box.left(), y, box.width(), step), line, option);
    y += step;
  }
  painter.restore();
}

qreal posFittingPixelSize(PosTextBlock block, qreal width, qreal maxPx, qreal minPx) {
  for (qreal px = maxPx; px > minPx; px -= 0.5) {
    block.font.setPixelSize(std::max(1, qRound(px)));
    if (posTextFits(block, width)) return px;
  }
  return minPx;
}

}  // namespace orvo
