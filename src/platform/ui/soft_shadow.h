#pragma once

#include <QColor>

class QGraphicsDropShadowEffect;
class QWidget;

namespace orvo {

// Gives `widget` a soft shadow straight below it (blur radius, downward offset, colour) and returns the
// effect, which the widget owns.
QGraphicsDropShadowEffect* addSoftShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour);

// The same shadow for a widget that paints an opaque shape whose outline changes only with its size (a
// card, a panel): the shadow is worked out once per size and kept, and a change inside the widget repaints
// only what changed. The plain shadow draws the whole widget again and blurs it for every change inside it.
QGraphicsDropShadowEffect* addOutlineShadow(QWidget* widget, qreal blurRadius, qreal offsetY, const QColor& colour);

}  // namespace orvo
