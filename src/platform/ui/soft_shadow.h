#pragma once

#include <QColor>

class QGraphicsDropShadowEffect;
class QWidget;

namespace orvo {

// Gives `widget` a soft shadow straight below it (blur radius, downward offset, colour) and returns the
// effect, which the widget owns.
QGraphicsDropShadowEffect* addSoftShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour);

}  // namespace orvo
