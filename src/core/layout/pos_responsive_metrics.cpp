/*
 * Derives a screen's sizes from width, height and a card percentage in one pass. The order
 * matters: the tier decides the button count, the count gives the cell width, and that width
 * scales the toolbar, search bar and cart header. Product tiles and cart widths follow the window
 * size instead.
 */
#include "core/layout/pos_responsive_metrics.h"

#include <algorithm>

#include "core/utils/clamp_safe.h"

namespace orvo {

PosResponsiveMetrics::PosResponsiveMetrics(double w, double h, int p)
    : width(w), height(h), productCardSizePercent(p) {
  tier = w >= 1024 ? PosLayoutTier::desktop : (w >= 600 ? PosLayoutTier::tablet : PosLayoutTier::mobile);
  compactToolbar = tier == PosLayoutTier::mobile;
  showMainToolbarButtons = !compactToolbar && w >= 480;
  toolbarButtonCount = showMainToolbarButtons ? 11 : 1;

  const double cell = w / toolbarButtonCount;
  // With 11 buttons, width 1024 gives 93.1, capped at 78 with the filler shown; width 700 gives
  // 63.6, used as it is.
  toolbarCellWidth = cell > 78 ? 78 : (cell >= 48 ? cell : 48);
  showToolbarFiller = cell > 78;
  toolbarNeedsScroll = cell < 48 && toolbarButtonCount * 48 > w + 0.5;
  toolbarMenuWidth = toolbarCellWidth;

  // The share runs from 48 / 78 to 1. At the narrowest cell 66 × s is about 40.6, so the toolbar
  // height is raised to 52.
  const double s = toolbarCellWidth / 78;
  toolbarHeight = clampSafe(66 * s, 52.0, 66.0);
  toolbarIconSize = clampSafe(28 * s, 18.0, 28.0);
  toolbarLabelSize = clampSafe(12 * s, 9.0, 12.0);
  toolbarFnHotkeySize = clampSafe(14 * s, 10.0, 14.0);
  toolbarFnLabelSize = clampSafe(11 * s, 8.0, 11.0);

  const double widthShare = clampSafe(w / 1280, 0.68, 1.0);
  // The tighter direction governs: 1280 by 600 gives 0.75, so at 100 percent a tile is 81 by 42.
  const double m = std::min(widthShare, clampSafe(h / 800, 0.75, 1.0));
  productTileWidth = clampSafe(108 * m * p / 100, 64.0, 168.0);
  productTileHeight = clampSafe(56 * m * p / 100, 32.0, 96.0);
  productGridSpacing = 2;
  productGridPadding = 4;

  searchBarHeight = clampSafe(38 * s, 32.0, 38.0);
  searchFilterBtnWidth = clampSafe(40 * s, 28.0, 40.0);
  searchFontSize = clampSafe(13 * s, 11.0, 13.0);
  searchIconSize = clampSafe(20 * s, 16.0, 20.0);
  cartHeaderHeight = searchBarHeight;
  cartHeaderFontSize = clampSafe(12 * s, 10.0, 12.0);

  minCartWidth = clampSafe(220 * widthShare, 170.0, 220.0);
  defaultCartWidth = clampSafe(300 * widthShare, 200.0, 300.0);
  maxCartWidthFraction = tier == PosLayoutTier::tablet ? 0.48 : 0.55;
  mobileCartHeight = clampSafe(0.36 * h, 200.0, 340.0);
}

bool PosResponsiveMetrics::sameLayoutInputs(const PosResponsiveMetrics& other) const {
  return width == other.width && height == other.height && tier == other.tier &&
         productCardSizePercent == other.productCardSizePercent;
}

}  // namespace orvo
