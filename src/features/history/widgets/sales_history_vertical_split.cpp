/*
 * Stacks two widgets in one parent and lets a thin bar between them move the boundary. The bar's
 * drag signals go to beginDrag, dragBy and endDrag, which adjust the wanted top height. relayout
 * turns that height into geometry for both panes and the bar, on a drag step as well as on a
 * resize.
 */
#include "features/history/widgets/sales_history_vertical_split.h"

#include <QPainter>

#include <algorithm>

#include "core/utils/clamp_safe.h"
#include "platform/ui/drag_handle.h"

namespace orvo {
namespace {

// The bar: light grey (a shade lighter while dragged) with three grey dots in its middle.
class SplitHandle final : public DragHandle {
public:
  explicit SplitHandle(QWidget* parent) : DragHandle(Qt::Vertical, parent) {
    setObjectName(QStringLiteral("salesHistorySplitHandle"));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), isActive() ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xD8, 0xD8, 0xD8));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x9E, 0x9E, 0x9E));
    const qreal centreX = width() / 2.0;
    const qreal centreY = height() / 2.0;
    // The dots sit 7 pixels apart around the middle: in a bar 300 wide their centres are at x =
    // 143, 150 and 157.
    for (int i = -1; i <= 1; ++i) painter.drawEllipse(QPointF(centreX + i * 7.0, centreY), 1.5, 1.5);
  }
};

}  // namespace

// Sets no geometry: Qt sends a resize event before the widget first appears, and that runs
// relayout.
SalesHistoryVerticalSplit::SalesHistoryVerticalSplit(QWidget* top, QWidget* bottom, double initialTopHeight,
                                                     double minTopHeight, double minBottomHeight, QWidget* parent)
    : QWidget(parent), top_(top), bottom_(bottom), topHeight_(initialTopHeight), minTop_(minTopHeight),
      minBottom_(minBottomHeight) {
  setObjectName(QStringLiteral("salesHistoryVerticalSplit"));
  top_->setParent(this);
  bottom_->setParent(this);
  handle_ = new SplitHandle(this);
  connect(handle_, &DragHandle::dragStarted, this, &SalesHistoryVerticalSplit::beginDrag);
  connect(handle_, &DragHandle::dragUpdated, this, &SalesHistoryVerticalSplit::dragBy);
  connect(handle_, &DragHandle::dragEnded, this, &SalesHistoryVerticalSplit::endDrag);
}

// With a height of 400 and a bottom minimum of 150 the limit is 400 − 150 − 6 = 244. It is
// negative in a window shorter than the bottom minimum plus the bar.
double SalesHistoryVerticalSplit::greatestTop() const { return height() - minBottom_ - kHandleHeight; }

int SalesHistoryVerticalSplit::shownTopHeight() const { return qRound(clampSafe(topHeight_, minTop_, greatestTop())); }

void SalesHistoryVerticalSplit::beginDrag() {
  dragging_ = true;
  handle_->setActive(true);
}

void SalesHistoryVerticalSplit::dragBy(double dy) {
  if (!dragging_) return;
  // dy is added to the stored height, so it counts as the step since the last call. Storing the
  // clamped sum forgets any overshoot: after a drag past the limit, 10 pixels back move the bar at
  // once.
  topHeight_ = clampSafe(topHeight_ + dy, minTop_, greatestTop());
  relayout();
}

void SalesHistoryVerticalSplit::endDrag() {
  dragging_ = false;
  handle_->setActive(false);
}

void SalesHistoryVerticalSplit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void SalesHistoryVerticalSplit::relayout() {
  const int top = std::max(0, shownTopHeight());
  top_->setGeometry(0, 0, width(), top);
  handle_->setGeometry(0, top, width(), kHandleHeight);
  const int bottomY = top + kHandleHeight;
  // In a window 400 high with a top of 244 the bottom pane starts at 250 and gets 150. The floor
  // of zero keeps a very short window from giving a negative height.
  bottom_->setGeometry(0, bottomY, width(), std::max(0, height() - bottomY));
}

}  // namespace orvo
