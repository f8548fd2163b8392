/*
 * Stacks two panels with a draggable handle between them. Drag signals from the handle change a
 * wanted top height, and relayout() turns it into geometry for the three children after each drag
 * step, resize or new bottom minimum. The wanted height is kept apart from the shown one, so a top
 * panel squeezed by a small window grows back with it.
 */
#include "features/management/widgets/stock/price_lists_vertical_split.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvo {

PriceListsSplitHandle::PriceListsSplitHandle(QWidget* parent) : DragHandle(Qt::Vertical, parent) {
  setObjectName(QStringLiteral("priceListsSplitHandle"));
  setFixedHeight(kHeight);
}

void PriceListsSplitHandle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor::fromRgba(isActive() ? 0xFFF0F0F0 : 0xFFE4E4E4));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(0xFF9E9E9E));
  const double cy = height() / 2.0;
  const double cx = width() / 2.0;
  // Three grip dots, centred at -6, 0 and +6 pixels from the middle.
  for (int i = -1; i <= 1; ++i) painter.drawEllipse(QPointF(cx + i * 6, cy), 1.5, 1.5);
}

PriceListsVerticalSplit::PriceListsVerticalSplit(QWidget* top, QWidget* bottom, double topHeight, double minTop,
                                                 double minBottom, QWidget* parent)
    : QWidget(parent), top_(top), bottom_(bottom), topHeight_(topHeight), minTop_(minTop), minBottom_(minBottom) {
  setObjectName(QStringLiteral("priceListsVerticalSplit"));
  top_->setParent(this);
  bottom_->setParent(this);
  handle_ = new PriceListsSplitHandle(this);
  connect(handle_, &DragHandle::dragStarted, this, &PriceListsVerticalSplit::beginDrag);
  connect(handle_, &DragHandle::dragUpdated, this, &PriceListsVerticalSplit::dragBy);
  connect(handle_, &DragHandle::dragEnded, this, &PriceListsVerticalSplit::endDrag);
  relayout();
}

void PriceListsVerticalSplit::setMinBottom(double minBottom) {
  if (minBottom_ == minBottom) return;
  minBottom_ = minBottom;
  relayout();
}

// The outer max keeps this at or above minTop_, as std::clamp is undefined when its upper bound is
// below the lower. In a short widget the top minimum therefore wins over the bottom one.
double PriceListsVerticalSplit::largestTopHeight() const {
  return std::max(height() - minBottom_ - PriceListsSplitHandle::kHeight, minTop_);
}

int PriceListsVerticalSplit::shownTopHeight() const { return top_->height(); }

void PriceListsVerticalSplit::beginDrag() { handle_->setActive(true); }

void PriceListsVerticalSplit::dragBy(double dy) {
  // A NaN would pass through the clamp and stay in topHeight_.
  if (!std::isfinite(dy)) return;
  topHeight_ = std::clamp(topHeight_ + dy, minTop_, largestTopHeight());
  relayout();
}

void PriceListsVerticalSplit::endDrag() { handle_->setActive(false); }

void PriceListsVerticalSplit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PriceListsVerticalSplit::relayout() {
  // The clamped value is not stored back.
  const int top = static_cast<int>(std::round(std::clamp(topHeight_, minTop_, largestTopHeight())));
  top_->setGeometry(0, 0, width(), top);
  handle_->setGeometry(0, top, width(), PriceListsSplitHandle::kHeight);
  const int bottomY = top + PriceListsSplitHandle::kHeight;
  // Stops the height going negative when the top and handle already fill the widget.
  bottom_->setGeometry(0, bottomY, width(), std::max(0, height() - bottomY));
}

}  // namespace orvo
