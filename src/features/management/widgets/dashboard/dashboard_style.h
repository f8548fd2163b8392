#pragma once

// The dashboard's two looks as named values: the classic look's fixed greys and accents, the modern look's
// slate colours built on the modern theme. Cards, lists, toggles and charts paint from these.
#include <QColor>
#include <QList>

#include <array>

namespace orvo {

struct DashboardStyle {
  bool modern = false;
  QColor pageBackground;
  QColor cardBackground;
  QColor cardBorder;      // none (invalid) in the modern look, which has a shadow instead
  QColor cardShadow;      // none in the classic look
  int cardRadius = 0;
  QColor title;
  QColor text;
  QColor muted;
  QColor noData;
  QColor divider;
  QColor primary;          // the chosen period, the modern avatar and bars
  QColor thumbBackground;
  QColor thumbIcon;
  QColor avatarBackground;
  QColor avatarIcon;
  QColor error;
  // The four total cards: sales, sales returns, purchases, purchase returns.
  std::array<QColor, 4> accents;
  // The top categories' slices and swatches, entry i taking colour i modulo 6.
  QList<QColor> palette;

  static const DashboardStyle& classicStyle();
  static const DashboardStyle& modernStyle();
  static const DashboardStyle& of(bool modern) { return modern ? modernStyle() : classicStyle(); }
};

// A colour at a share of its opacity.
QColor withAlpha(QColor colour, qreal opacity);

}  // namespace orvo
