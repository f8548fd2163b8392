#include "features/pos/modern/pos_modern_sideways_scroll.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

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

}  // namespace

void scrollSidewaysWithWheel(QAbstractScrollArea* area) {
  area->viewport()->installEventFilter(new SidewaysWheel(area));
}

SidewaysRow sidewaysRow(QWidget* parent) {
  SidewaysRow out;
  out.scroll = new QScrollArea(parent);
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
