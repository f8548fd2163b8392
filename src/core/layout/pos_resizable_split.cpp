#include "core/layout/pos_resizable_split.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "core/layout/pos_column_resize_handle.h"
#include "core/utils/clamp_safe.h"

namespace orvo {

PosResizableSplit::PosResizableSplit(QWidget* cartPane, QWidget* cataloguePane, Options options, QWidget* parent)
    : QWidget(parent),
      cart_(cartPane),
      catalogue_(cataloguePane),
      handle_(new PosColumnResizeHandle(this)),
      options_(options),
      cartWidth_(options.initialCartWidth) {
  setObjectName(QStringLiteral("posResizableSplit"));
  cartPane->setParent(this);
  cataloguePane->setParent(this);
  connect(handle_, &PosColumnResizeHandle::dragStarted, this, [this] {
    dragging_ = true;
    handle_->setActive(true);
  });
  connect(handle_, &PosColumnResizeHandle::dragEnded, this, [this] {
    dragging_ = false;
    handle_->setActive(false);
  });
  connect(handle_, &PosColumnResizeHandle::dragUpdated, this, &PosResizableSplit::onDrag);
}

// When the fraction of a narrow width falls below the minimum the two limits cross; the minimum wins,
// so the cart stays usable and the catalogue takes what is left.
double PosResizableSplit::limitedWidth(double width, double available) const {
  return clampSafe(width, options_.minCartWidth, available * options_.maxCartWidthFraction);
}

double PosResizableSplit::shownCartWidth() const { return limitedWidth(cartWidth_, width()); }

bool PosResizableSplit::cartOnLeft() const { return (layoutDirection() == Qt::LeftToRight) != options_.mirrored; }

void PosResizableSplit::relayout() {
  const double available = width();
  lastAvailable_ = available;
  const int handleWidth = handle_->stripWidth();
  const int cartWidth = std::min(static_cast<int>(std::lround(limitedWidth(cartWidth_, available))), width());
  const int catalogueWidth = std::max(0, width() - cartWidth - handleWidth);
  const int h = height();
  // From the start of the row: cart, divider, catalogue (mirrored: catalogue, divider, cart); the start
  // is the left in left-to-right layouts and the right otherwise.
  if (cartOnLeft()) {
    if (cart_) cart_->setGeometry(0, 0, cartWidth, h);
    handle_->setGeometry(cartWidth, 0, handleWidth, h);
    if (catalogue_) catalogue_->setGeometry(cartWidth + handleWidth, 0, catalogueWidth, h);
  } else {
    if (catalogue_) catalogue_->setGeometry(0, 0, catalogueWidth, h);
    handle_->setGeometry(catalogueWidth, 0, handleWidth, h);
    if (cart_) cart_->setGeometry(catalogueWidth + handleWidth, 0, cartWidth, h);
  }
}

void PosResizableSplit::onDrag(qreal dx) {
  // The divider follows the pointer: moving it towards the catalogue widens the cart, whichever side
  // the cart is on.
  const double change = cartOnLeft() ? dx : -dx;
  cartWidth_ = limitedWidth(cartWidth_ + change, lastAvailable_);
  relayout();
}

void PosResizableSplit::resizeEvent(QResizeEvent*) { relayout(); }

void PosResizableSplit::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  QWidget::changeEvent(event);
}

}  // namespace orvo
