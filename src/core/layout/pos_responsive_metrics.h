#pragma once

// Every size of the selling screen, computed once from the size it is laid out in and the product card
// size percent of the settings.
namespace orvo {

enum class PosLayoutTier { desktop, tablet, mobile };

struct PosResponsiveMetrics {
  // width and height in logical pixels (the largest size the selling screen may take).
  PosResponsiveMetrics(double width, double height, int productCardSizePercent);

  double width;
  double height;
  int productCardSizePercent;

  PosLayoutTier tier;
  bool compactToolbar;
  bool showMainToolbarButtons;
  int toolbarButtonCount;
  double toolbarCellWidth;
  bool showToolbarFiller;
  bool toolbarNeedsScroll;
  double toolbarMenuWidth;
  double toolbarHeight;
  double toolbarIconSize;
  double toolbarLabelSize;
  double toolbarFnHotkeySize;
  double toolbarFnLabelSize;
  double productTileWidth;
  double productTileHeight;
  double productGridSpacing;
  double productGridPadding;
  double searchBarHeight;
  double searchFilterBtnWidth;
  double searchFontSize;
  double searchIconSize;
  double cartHeaderHeight;
  double cartHeaderFontSize;
  double minCartWidth;
  double defaultCartWidth;
  double maxCartWidthFraction;
  double mobileCartHeight;

  // What the layout scope compares: width, height, tier and card size (a size that is not a number
  // always differs).
  bool sameLayoutInputs(const PosResponsiveMetrics& other) const;
};

}  // namespace orvo
