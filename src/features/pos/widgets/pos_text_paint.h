#pragma once

// Text for the painted parts of the selling screen: a text wrapped over at most a number of lines, the
// last one cut with an ellipsis, in the direction of the text itself (Arabic names right to left).
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace orvo {

struct PosTextBlock {
  QString text;
  QFont font;
  int maxLines = 1;
  Qt::Alignment alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  qreal lineHeight = 0;  // 0: the font's own line spacing
};

// The height the block takes in `width`.
qreal posTextHeight(const PosTextBlock& block, qreal width);
// Whether the block fits `width` in its lines without an ellipsis, no word broken.
bool posTextFits(const PosTextBlock& block, qreal width);
// Draws the block in `box` with the painter's pen.
void drawPosText(QPainter& painter, const PosTextBlock& block, const QRectF& box);
// The largest pixel size between `minPx` and `maxPx` at which the block fits `width` whole words on its
// lines and, when `maxHeight` is above 0, that height (minPx when none does).
qreal posFittingPixelSize(PosTextBlock block, qreal width, qreal maxPx, qreal minPx, qreal maxHeight = 0);

}  // namespace orvo
