/*
 * Lays items out in rows from the start edge, wrapping when the next one no longer fits. Measuring
 * and placing share one pass, arrange(), so the height answered for a width matches the rows
 * setGeometry() places. The layout owns its items until takeAt() hands them over; the destructor
 * deletes the rest.
 */
#include "features/pos/session_ui/flow_layout.h"

#include <QWidget>

namespace orvo {

FlowLayout::FlowLayout(QWidget* parent, int margin, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontal_(horizontalSpacing), vertical_(verticalSpacing) {
  setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, false);
}

int FlowLayout::arrange(const QRect& rect, bool measureOnly) const {
  const QMargins margins = contentsMargins();
  const QRect area = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
  const bool rightToLeft = parentWidget() && parentWidget()->isRightToLeft();
  int x = 0;
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    // In an area 100 wide with spacing 6 and items 40 wide, x runs 0, 46, 92; 92 + 40 exceeds 100,
    // so the third item wraps. Without x > 0, an item wider than the area would leave an empty row
    // above it.
    if (x > 0 && x + hint.width() > area.width()) {
      x = 0;
      y += rowHeight + vertical_;
      rowHeight = 0;
    }
    if (!measureOnly) {
      // QRect::right() is left + width - 1, hence the added 1.
      const int left = rightToLeft ? area.right() + 1 - x - hint.width() : area.x() + x;
      item->setGeometry(QRect(QPoint(left, y), hint));
    }
    x += hint.width() + horizontal_;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - rect.y() + margins.bottom();
}

}  // namespace orvo
