/*
 * Attaches Qt's kinetic scroller to an area's viewport and turns off its overshoot in both
 * directions.
 */
#include "platform/ui/drag_scrolling.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

namespace orvo {

void enableDragScrolling(QAbstractScrollArea* area) {
  QWidget* viewport = area->viewport();
  // The viewport, not the area, receives the pointer events over the content, so the gesture is
  // grabbed there.
  QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
  QScroller* scroller = QScroller::scroller(viewport);
  QScrollerProperties properties = scroller->scrollerProperties();
  // No overshoot past the ends, as on a desktop list.
  properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.0);
  properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
  properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                             QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                             QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  // The properties are a copy; the changes above take effect only once they are handed back.
  scroller->setScrollerProperties(properties);
}

}  // namespace orvo
