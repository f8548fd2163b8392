/*
 * Holds a zoom factor for a widget subtree and turns it into pixel font sizes. The unscaled size
 * and weight stay on each widget as dynamic properties, so every rescale starts from the requested
 * size and rounding errors do not build up. Sizes are applied when set, when the factor changes
 * and when a widget below is polished.
 */
#include "core/layout/app_ui_zoom.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <cmath>

namespace orvo {

namespace {

constexpr const char* kPxProperty = "orvoFontPx";
constexpr const char* kWeightProperty = "orvoFontWeight";

}  // namespace

AppUiZoom::AppUiZoom(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appUiZoom"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  applyBaseFont();
  // Widgets that were given a size before they were placed under this scope take the zoom when they
  // are first polished.
  qApp->installEventFilter(this);
}

AppUiZoom::~AppUiZoom() { qApp->removeEventFilter(this); }

void AppUiZoom::setFactor(qreal factor) {
  if (factor == factor_) return;  // NaN never equals: always applied
  factor_ = factor;
  applyBaseFont();
  // The search covers all levels below; widgets without the size property are left to font
  // inheritance.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (child->property(kPxProperty).isValid()) applyScaledFont(child, factor_);
  }
  // Emitted last, so that listeners measuring text find the fonts already rescaled.
  Q_EMIT factorChanged(factor_);
}

qreal AppUiZoom::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* zoom = qobject_cast<const AppUiZoom*>(w)) return zoom->factor();
  }
  return 1.0;
}

void AppUiZoom::setFontPx(QWidget* widget, qreal px, QFont::Weight weight) {
  widget->setProperty(kPxProperty, px);
  widget->setProperty(kWeightProperty, static_cast<int>(weight));
  applyScaledFont(widget, of(widget));
}

void AppUiZoom::applyScaledFont(QWidget* widget, qreal factor) {
  const qreal px = widget->property(kPxProperty).toReal();
  QFont font = widget->font();
  // setFactor stores whatever it is given, so a zero, negative or non-finite factor is drawn as
  // 1.0 here.
  const qreal scale = std::isfinite(factor) && factor > 0 ? factor : 1.0;
  // QFont needs a pixel size above zero, hence the floor of 1; 13 px at 0.7 is 9.1 and becomes 9.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(px * scale))));
  font.setWeight(static_cast<QFont::Weight>(widget->property(kWeightProperty).toInt()));
  widget->setFont(font);
}

void AppUiZoom::applyBaseFont() {
  QFont base = font();
  const qreal scale = std::isfinite(factor_) && factor_ > 0 ? factor_ : 1.0;
  base.setPixelSize(static_cast<int>(std::lround(kBaseFontPx * scale)));
  setFont(base);
}

bool AppUiZoom::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and sees events for other widgets too, so isAncestorOf
  // below limits the work to this scope.
  if (event->type() == QEvent::Polish && watched->isWidgetType() && watched->property(kPxProperty).isValid()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (isAncestorOf(widget)) applyScaledFont(widget, factor_);
  }
  return false;
}

}  // namespace orvo
