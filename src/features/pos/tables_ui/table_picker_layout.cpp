/*
 * Stateless width arithmetic: a wished width is held to what the screen or area allows, and a
 * panel width is divided into columns and tiles. The clamps share clampToBounds, where the upper
 * bound wins over the minimum, so a panel gives up its minimum rather than outgrow a narrow
 * screen.
 */
#include "features/pos/tables_ui/table_picker_layout.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Clamps to [lower, upper], answering `upper` when the bounds cross and the lower bound for a width that
// is not a number.
double clampToBounds(double value, double lower, double upper) {
  // On a screen 300 wide the upper bound is 270, below the minimum of 280, so the answer is 270.
  if (upper < lower) return upper;
  if (std::isnan(value)) return lower;
  return std::max(lower, std::min(value, upper));
}

}  // namespace

double TablePickerLayout::clampWidth(double wished, double screenWidth) {
  return clampToBounds(wished, kMinWidth, std::min(0.9 * screenWidth, kMaxWidth));
}

int TablePickerLayout::columnsForWidth(double width) {
  // A panel of 440 gives 418 / 158 = 2.6, so two columns, each (408 - 10) / 2 = 199 wide.
  const double raw = std::floor((width - 2 * kGridInset + kGap) / 158.0);
  // Converting NaN to int is undefined, so it has to be caught before the cast.
  if (std::isnan(raw)) return 1;
  return static_cast<int>(std::clamp(raw, 1.0, 4.0));
}

double TablePickerLayout::tileWidth(int columns, double width) {
  const double room = width - 2 * kGridInset;
  if (columns <= 1) return room;
  return (room - (columns - 1) * kGap) / columns;
}

double TablePickerLayout::tileAspectRatio(int columns, double width) {
  const double tile = tileWidth(columns, width);
  if (std::isnan(tile)) return 1.6;
  if (tile < 130) return 1.15;
  if (tile < 160) return 1.3;
  if (tile < 200) return 1.45;
  return 1.6;
}

double WaiterPickerLayout::clampWidth(double width, double screenWidth) {
  return clampToBounds(width, kMinWidth, std::min(0.9 * screenWidth, kMaxWidth));
}

ModernTableGrid ModernTableGrid::forPanelWidth(double panelWidth) {
  const double room = std::max(0.0, panelWidth - 2 * kInset);
  ModernTableGrid grid;
  // Rounds up: a panel of 440 has room for 412 / 178 = 2.3, so three columns.
  grid.columns = std::max(1, static_cast<int>(std::ceil(room / (kTileMaxWidth + kGap))));
  grid.tileWidth = (room - kGap * (grid.columns - 1)) / grid.columns;
  return grid;
}

double modernSidePanelWidth(double wished, double areaWidth, double minWidth, double maxWidth) {
  // However narrow the window, the panel keeps at least one pixel.
  const double upper = std::min(maxWidth, std::max(1.0, areaWidth - 16));
  const double lower = std::min(minWidth, upper);
  return clampToBounds(wished, lower, upper);
}

}  // namespace orvo
