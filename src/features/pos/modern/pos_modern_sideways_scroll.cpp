#include "features/pos/modern/pos_modern_sideways_scroll.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace orvo {

namespace {

// Turns a vertical wheel turn over the row into a move along it.
class SidewaysWheel : public QObject {
public:
  SidewaysWheel(QAbstractScrollArea* area) : QObject(area), area_(area) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheel->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    if (step == 0) return false;
    QScrollBar* bar = area_->horizontalScrollBar();
    const int direction = area_->layoutDirection() == Qt::RightToLeft ? 1 : -1;
    bar->setValue(bar->value() + direction * step / 2);
    return true;
  }

private:
  QAbstractScrollArea* area_;
};

// A sideways row that shows whole items only: once the items overflow, the view starts at an item's start
// and ends after the last item that fits, so no chip is ever cut in half at either end. The row is mirrored
// in a right-to-left layout, so the same steps hold there measured from the right.
class WholeItemsScroll : public QScrollArea {
public:
  explicit WholeItemsScroll(QWidget* parent) : QScrollArea(parent) {
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { fit(); });
  }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    fit();
  }
  bool event(QEvent* event) override {
    const bool done = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest) fit();
    return done;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) fit();
    return QScrollArea::eventFilter(watched, event);
  }

private:
  // The items' spans along the row, measured from the row's start (its right edge when mirrored).
  QList<std::pair<int, int>> spans() const {
    QList<std::pair<int, int>> out;
    QWidget* row = widget();
    if (!row || !row->layout()) return out;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < row->layout()->count(); ++i) {
      QWidget* item = row->layout()->itemAt(i)->widget();
      if (!item || item->isHidden()) continue;
      const QRect box = item->geometry();
      const int start = mirrored ? row->width() - box.right() - 1 : box.left();
      out.append({start, start + box.width()});
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  void fit() {
    if (fitting_ || !widget()) return;
    fitting_ = true;
    const int full = width();
    const QList<std::pair<int, int>> items = spans();
    const int rowEnd = items.isEmpty() ? 0 : items.last().second;
    int margin = 0;
    if (rowEnd > full) {
      QScrollBar* bar = horizontalScrollBar();
      // The view starts where an item starts: moving on, the next item's start; moving back, the start of
      // the item under it.
      int offset = bar->value();
      const bool forward = offset > shownOffset_;
      for (const auto& [start, end] : items) {
        if (end <= offset) continue;
        if (start < offset) offset = forward ? end : start;
        break;
      }
      for (const auto& [start, end] : items) {
        if (start >= offset) {
          offset = start;
          break;
        }
      }
      // It ends after the last item that fits whole.
      int last = offset;
      for (const auto& [start, end] : items) {
        if (start >= offset && end <= offset + full) last = end;
      }
      margin = std::max(0, offset + full - last);
      setMargin(margin);
      if (bar->value() != offset) bar->setValue(offset);
      shownOffset_ = offset;
    } else {
      setMargin(0);
      shownOffset_ = 0;
    }
    fitting_ = false;
  }

  void setMargin(int margin) {
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const QMargins wanted = mirrored ? QMargins(margin, 0, 0, 0) : QMargins(0, 0, margin, 0);
    if (viewportMargins() != wanted) setViewportMargins(wanted);
  }

  bool fitting_ = false;
  int shownOffset_ = 0;  // where the view started last time
};

}  // namespace

void scrollSidewaysWithWheel(QAbstractScrollArea* area) {
  area->viewport()->installEventFilter(new SidewaysWheel(area));
}

SidewaysRow sidewaysRow(QWidget* parent) {
  SidewaysRow out;
  out.scroll = new WholeItemsScroll(parent);
  out.scroll->setFrameShape(QFrame::NoFrame);
  out.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  out.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  out.scroll->setWidgetResizable(true);
  scrollSidewaysWithWheel(out.scroll);
  out.row = new QWidget;
  out.layout = new QHBoxLayout(out.row);
  out.layout->setContentsMargins(0, 0, 0, 0);
  out.layout->addStretch(1);
  out.scroll->setWidget(out.row);
  // setWidget fills the row's background; the strip shows what lies under it.
  out.row->setAutoFillBackground(false);
  out.scroll->viewport()->setAutoFillBackground(false);
  return out;
}

}  // namespace orvo
