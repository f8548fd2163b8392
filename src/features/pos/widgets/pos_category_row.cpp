/*
 * Paints and hit-tests a strip of tiles by arithmetic, with no child widget for a tile. tileRect()
 * is the one source of tile positions: painting, clicks and hovering go through it, and it
 * subtracts the value of the hidden horizontal scroll bar. relayout() sets that bar's range when
 * the categories or the size change, while a scroll only repaints. A choice needs a press and a
 * release on the same tile, with pressed_ remembering the first between the two events.
 */
#include "features/pos/widgets/pos_category_row.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "core/repositories/catalog_names.h"
#include "features/pos/widgets/pos_text_paint.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"

namespace orvo {

PosCategoryRow::PosCategoryRow(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("posCategoryRow"));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bar is hidden but still holds the scroll position, which wheelEvent() moves and tileRect()
  // reads.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, move events arrive only while a button is held, and hovering would go
  // unnoticed.
  viewport()->setMouseTracking(true);
  setFixedHeight(kHeight + 1);
  setVisible(false);
  connect(&LookChanges::instance(), &LookChanges::changed, viewport(), qOverload<>(&QWidget::update));
}

void PosCategoryRow::setCategories(const std::vector<PosCategory>& categories) {
  categories_ = categories;
  // Both indexes point into the old list, so they are dropped with it; a press begun before the
  // change chooses nothing.
  hovered_ = -1;
  pressed_ = -1;
  setVisible(!categories_.empty());
  relayout();
}

void PosCategoryRow::setLanguage(const QString& languageCode) {
  language_ = languageCode;
  viewport()->update();
}

const PosCategory* PosCategoryRow::categoryAt(int index) const {
  return index >= 0 && index < tileCount() ? &categories_[index] : nullptr;
}

QRect PosCategoryRow::tileRect(int index) const {
  const int x = kPadding + index * (kTileWidth + kGap) - horizontalScrollBar()->value();
  QRect box(x, kPadding, kTileWidth, kHeight - 2 * kPadding);
  // Mirrors the box for right-to-left: in a 400 pixel viewport tile 0 covers 4 to 91 unscrolled
  // and moves to 400 - 91 - 1 = 308, which keeps the 4 pixel margin on the right.
  if (layoutDirection() == Qt::RightToLeft) box.moveLeft(viewport()->width() - box.right() - 1);
  return box;
}

void PosCategoryRow::relayout() {
  const int content = tileCount() > 0 ? 2 * kPadding + tileCount() * kTileWidth + (tileCount() - 1) * kGap : 0;
  horizontalScrollBar()->setPageStep(viewport()->width());
  // Five tiles need 8 + 440 + 8 = 456 pixels, so a 400 pixel viewport scrolls from 0 to 56; a
  // strip that fits cannot scroll.
  horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
  viewport()->update();
}

int PosCategoryRow::tileAt(const QPoint& pos) const {
  for (int i = 0; i < tileCount(); ++i) {
    if (tileRect(i).contains(pos)) return i;
  }
  return -1;
}

void PosCategoryRow::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const ColorTokens c = tokensOf(this).colors;
  p.fillRect(viewport()->rect(), c.surface);
  p.setPen(c.border);
  p.drawLine(QPointF(0, viewport()->height() - 0.5), QPointF(viewport()->width(), viewport()->height() - 0.5));
  const int first = std::max(0, (horizontalScrollBar()->value() - kPadding) / (kTileWidth + kGap));
  // Scrolled to 184 in a 400 pixel viewport, first is 2 and last is at most 2 + 4 + 1 = 7; the
  // extra one covers a tile cut off at the far edge.
  const int last = std::min(tileCount() - 1, first + viewport()->width() / (kTileWidth + kGap) + 1);
  QFont nameFont = font();
  nameFont.setPixelSize(12);
  nameFont.setWeight(QFont::Medium);
  QFont countFont = font();
  countFont.setPixelSize(10);
  for (int i = first; i <= last; ++i) {
    const QRect box = tileRect(i);
    const PosCategory& category = categories_[i];
    p.setPen(QPen(c.border, 1));
    p.setBrush(hovered_ == i ? c.primarySubtle : c.background);
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QRectF inner = QRectF(box).adjusted(4, 4, -4, -3);
    const double countHeight = category.productsCount > 0 ? 12 : 0;
    const double nameHeight = posTextHeight(PosTextBlock{categoryDisplayName(category, language_), nameFont, 2,
                                                         Qt::AlignHCenter | Qt::AlignBottom, 1.15},
                                            inner.width());
    // The symbol gets the height the texts leave: inner is 73 high, so a name of 36 and a count of
    // 12 leave 73 - 36 - 12 - 4 = 21, kept between 12 and 26.
    const double iconSize = std::max(12.0, std::min(26.0, inner.height() - nameHeight - countHeight - 4));
    paintLineIcon(p, LineIcon::packageBox, QRectF(inner.center().x() - iconSize / 2, inner.top() + 2, iconSize, iconSize),
                  c.primary);
    p.setPen(c.onSurface);
    drawPosText(p, PosTextBlock{categoryDisplayName(category, language_), nameFont, 2, Qt::AlignHCenter | Qt::AlignBottom,
                                1.15},
                QRectF(inner.left(), inner.top(), inner.width(), inner.height() - countHeight));
    if (category.productsCount > 0) {
      p.setPen(c.muted);
      drawPosText(p, PosTextBlock{QString::number(category.productsCount), countFont, 1, Qt::AlignCenter, 0},
                  QRectF(inner.left(), inner.bottom() - countHeight, inner.width(), countHeight));
    }
  }
}

void PosCategoryRow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void PosCategoryRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = tileAt(event->position().toPoint());
  event->accept();
}

void PosCategoryRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int tile = tileAt(event->position().toPoint());
  // Cleared before the test, so a release outside the pressed tile also ends the press.
  const int pressed = std::exchange(pressed_, -1);
  if (tile < 0 || tile != pressed) return;
  event->accept();
  // Copied because a slot may call setCategories(), which would invalidate a reference into
  // categories_ during the signal.
  const PosCategory chosen = categories_[tile];
  Q_EMIT categoryChosen(chosen);
}

void PosCategoryRow::mouseMoveEvent(QMouseEvent* event) {
  const int tile = tileAt(event->position().toPoint());
  if (tile != hovered_) {
    hovered_ = tile;
    viewport()->update();
  }
}

void PosCategoryRow::wheelEvent(QWheelEvent* event) {
  // A mouse wheel scrolls the strip sideways.
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  // A usual wheel notch of 120 moves 60 pixels, and the minus sign makes turning down scroll
  // forward; the bar clamps the value to its range.
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 2);
  event->accept();
}

void PosCategoryRow::scrollContentsBy(int, int) { viewport()->update(); }

bool PosCategoryRow::viewportEvent(QEvent* event) {
  // No move event follows once the pointer has left the viewport, so the highlight is cleared
  // here.
  if (event->type() == QEvent::Leave && hovered_ != -1) {
    hovered_ = -1;
    viewport()->update();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace orvo
