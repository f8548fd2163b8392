/*
 * Turns a window's width into a stepped factor and multiplies lengths by it, with space() applying
 * the UI zoom as well. Without a context the width is 0, which counts as mobile and takes the
 * smallest factor.
 */
#include "core/layout/app_adaptive.h"

#include <QWidget>

#include "core/layout/app_ui_zoom.h"

namespace orvo {

namespace {

qreal withMinimum(qreal value, qreal minimum) { return minimum > 0 && value < minimum ? minimum : value; }

}  // namespace

qreal AppAdaptive::windowWidth(const QWidget* context) { return context ? context->window()->width() : 0; }

bool AppAdaptive::isMobile(const QWidget* context) { return windowWidth(context) < kMobileBelow; }

bool AppAdaptive::isCompact(const QWidget* context, bool forced) { return forced || isMobile(context); }

qreal AppAdaptive::factorForWidth(qreal width) {
  // The first match wins, so the bounds must stay in rising order; a width of exactly 600 takes
  // 0.92.
  if (width < 420) return 0.82;
  if (width < 600) return 0.88;
  if (width < 768) return 0.92;
  if (width < 1100) return 0.96;
  return 1.0;
}

qreal AppAdaptive::factor(const QWidget* context) { return factorForWidth(windowWidth(context)); }

qreal AppAdaptive::scale(const QWidget* context, qreal length, qreal minimum) {
  return withMinimum(length * factor(context), minimum);
}

qreal AppAdaptive::space(const QWidget* context, qreal length, qreal minimum) {
  // The minimum is applied after the zoom: at width 400 and zoom 0.7, space(44, 40) computes
  // 25.256 and returns 40.
  return withMinimum(length * factor(context) * AppUiZoom::of(context), minimum);
}

QMarginsF AppAdaptive::contentPadding(const QWidget* context) {
  const qreal side = space(context, 24, 12);
  return {side, space(context, 8, 6), side, side};
}

qreal AppAdaptive::fieldHeight(const QWidget* context) {
  return isMobile(context) ? space(context, 44, 40) : space(context, 36, 32);
}

}  // namespace orvo
