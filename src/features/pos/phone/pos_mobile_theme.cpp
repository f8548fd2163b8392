/*
 * Draws the phone layout's bordered box, either into a caller's painter or as a widget of its own.
 * Colours left out are looked up at each paint, not stored.
 */
#include "features/pos/phone/pos_mobile_theme.h"

#include <QPainter>

#include "platform/ui/look.h"

namespace orvo {

void PosMobileTheme::paintBorderedSurface(QPainter& painter, const QWidget* widget, const QRectF& box,
                                          std::optional<QColor> fill, std::optional<QColor> border) {
  const ColorTokens colors = tokensOf(widget).colors;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border.value_or(colors.border), 1));
  painter.setBrush(fill.value_or(colors.surface));
  // The pen is centred on its path, so the half-pixel inset keeps the border inside the box: at
  // width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kBorderRadius, kBorderRadius);
  painter.restore();
}

PosMobileSurface::PosMobileSurface(QWidget* parent, std::optional<QColor> fill, std::optional<QColor> border)
    : QFrame(parent), fill_(fill), border_(border) {}

void PosMobileSurface::setColors(std::optional<QColor> fill, std::optional<QColor> border) {
  fill_ = fill;
  border_ = border;
  update();
}

void PosMobileSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PosMobileTheme::paintBorderedSurface(painter, this, QRectF(rect()), fill_, border_);
}

}  // namespace orvo
