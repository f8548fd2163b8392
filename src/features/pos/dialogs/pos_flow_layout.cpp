/*
 * Lays items out in wrapping rows. One routine, arrange, both measures and places, so the height
 * promised for a width is the height the rows then take. The layout owns its items: takeAt hands
 * one over to the caller, while the destructor and clear delete those still held, clear along with
 * their widgets.
 */
#include "features/pos/dialogs/pos_flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace orvo {

PosFlowLayout::PosFlowLayout(QWidget* parent, int spacing, int rowSpacing)
    : QLayout(parent), gap_(spacing), rowGap_(rowSpacing < 0 ? spacing : rowSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

PosFlowLayout::~PosFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void PosFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* PosFlowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* PosFlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

void PosFlowLayout::clear() {
  while (QLayoutItem* item = takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      // Deletion waits for the event loop, since the widget may be the sender of the signal now
      // being handled; hide takes it off the screen at once.
      widget->deleteLater();
    }
    delete item;
  }
  invalidate();
}

int PosFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize PosFlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PosFlowLayout::sizeHint() const {
  // As wide as all items in one row; as high as that row.
  int width = 0;
  int height = 0;
  for (QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    width += hint.width() + (width > 0 ? gap_ : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void PosFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Walks the rows; without `apply` it moves nothing. Width 200, gap 6, items 90, 90 and 60 wide:
// the second ends at 186 and fits, the third would end at 252 and wraps.
int PosFlowLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  const bool rtl = parentWidget() && parentWidget()->isRightToLeft();
  int x = 0;
  int y = area.y();
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
    // The test on x keeps an item that opens a row from wrapping, which would leave an empty row
    // above it.
    if (x > 0 && x + hint.width() > area.width()) {
      x = 0;
      y += rowHeight + rowGap_;
      rowHeight = 0;
    }
    if (apply) {
      // QRect::right() is one less than the true edge, hence the + 1.
      const int left = rtl ? area.right() + 1 - x - hint.width() : area.x() + x;
      item->setGeometry(QRect(QPoint(left, y), hint));
    }
    x += hint.width() + gap_;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace orvo
