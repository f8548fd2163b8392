#pragma once

// AppAdaptive: whether the window is phone-sized and how lengths scale with the window's width and the
// UI zoom. Every function reads the width W of the window that `context` lies in.
#include <QMarginsF>

class QWidget;

namespace orvo {

class AppAdaptive {
public:
  AppAdaptive() = delete;

  static constexpr qreal kMobileBelow = 768;

  // The logical width of the window `context` lies in (0 without a context).
  static qreal windowWidth(const QWidget* context);

  // W below 768.
  static bool isMobile(const QWidget* context);
  static bool isCompact(const QWidget* context, bool forced = false);
  // 0.82 below 420, 0.88 below 600, 0.92 below 768, 0.96 below 1100, else 1.
  static qreal factor(const QWidget* context);
  static qreal factorForWidth(qreal width);
  // length × factor; the minimum when it is above 0 and the product falls below it.
  static qreal scale(const QWidget* context, qreal length, qreal minimum = 0);
  // length × factor × the UI zoom; the same minimum rule.
  static qreal space(const QWidget* context, qreal length, qreal minimum = 0);
  // space(24, 12) left, right and bottom; space(8, 6) on top.
  static QMarginsF contentPadding(const QWidget* context);
  // space(44, 40) on a phone-sized window, else space(36, 32).
  static qreal fieldHeight(const QWidget* context);
};

}  // namespace orvo
