#include "platform/ui/soft_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace orvo {

QGraphicsDropShadowEffect* addSoftShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour) {
  auto* shadow = new QGraphicsDropShadowEffect(widget);
  shadow->setBlurRadius(blurRadius);
  shadow->setOffset(0, offsetY);
  shadow->setColor(colour);
  widget->setGraphicsEffect(shadow);
  return shadow;
}

}  // namespace orvo
