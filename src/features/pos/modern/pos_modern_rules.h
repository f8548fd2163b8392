#pragma once

// The rules of the modern selling screen that are plain numbers and texts: the cart pane's bounds in the
// split, the breakpoints, the product grid's column count, the cart's initials and quantity texts, what
// may be typed into a quantity, and which top-bar chips show.
#include <QList>
#include <QString>

#include <optional>

#include "core/settings/models/app_settings.h"

namespace orvo {

// Breakpoints of the window width (both strict): below 980 the top bar is condensed (icons only), below
// 900 the screen is narrow (smaller margins, gaps and handle).
inline constexpr int kPosModernCondensedBelow = 980;
inline constexpr int kPosModernNarrowBelow = 900;
inline bool posModernCondensed(int windowWidth) { return windowWidth < kPosModernCondensedBelow; }
inline bool posModernNarrow(int windowWidth) { return windowWidth < kPosModernNarrowBelow; }

// The split area's margin, gap and handle, and the cart pane's limits for a working width.
struct PosModernSplitBounds {
  double margin = 14;        // around the whole area
  double gap = 6;            // between each pane and the handle
  double handle = 14;        // the drag grip's thickness
  double workingWidth = 0;   // the area less its margins and gaps, at least 320
  double cartMin = 0;
  double cartMax = 0;
  double catalogueMin = 0;
  // The rule's bounds cross (working width below 160 / 0.38): the cart may take the width a line needs.
  bool crowded = false;

  bool operator==(const PosModernSplitBounds&) const = default;
};

// The cart starts 380 wide and keeps the width the cashier drags it to while it lies within the bounds.
inline constexpr double kPosModernCartStartWidth = 380;

// Where the rule's bounds cross (a working width below about 421, a split area below about 445 in a
// narrow window) the cart may grow to kPosModernCrowdedCartMax, the width a slim cart line needs to be
// read (its name on two lines, its quantity steps, total and remove mark whole), as long as the catalogue
// keeps kPosModernCrowdedCatalogueMin; its minimum stays the rule's lower bound, so the cashier can still
// drag the catalogue wider. The catalogue's cards keep kPosModernCrowdedCardMin there, in fewer columns.
inline constexpr double kPosModernCrowdedCartMax = 250;
inline constexpr double kPosModernCrowdedCatalogueMin = 140;
inline constexpr double kPosModernCrowdedCardMin = 72;

// The bounds for a split area `areaWidth` wide.
PosModernSplitBounds posModernSplitBounds(double areaWidth, bool narrow);
// The same from a working width already known (the tests' tables are given that way).
PosModernSplitBounds posModernSplitBoundsForWorking(double workingWidth, bool narrow);
// The cart width to show for a wished one (a width that is not a number takes the minimum).
double posModernCartWidth(double wished, const PosModernSplitBounds& bounds);

// Columns of the product grid: gridColumns (kept to 2..12) over the card size (percent / 100, kept to
// 0.7..1.5), rounded halves away from zero and kept to 2..12.
int posModernGridColumns(int gridColumns, int productCardSizePercent);

// "WI" for a missing or blank name; one word: its first two letters in upper case; more: the first
// letters of the first two words.
QString posModernInitials(const std::optional<QString>& name);
// A whole quantity without decimals ("3"), any other with two ("2.50", "0.33").
QString posModernQuantityText(double quantity);
// What a quantity field keeps of typed text: the leading digits and, when fractions are allowed, one
// point with at most six more digits.
QString posModernQuantityInput(const QString& text, bool fractional);
// The quantity a committed entry sets, or none when it is empty, not a number, or 0 or less. Without
// fractions the value is rounded (halves away from zero), and at least 1.
std::optional<double> posModernCommittedQuantity(const QString& text, bool fractional);

// The top bar's chips in their fixed order.
QList<QString> posModernToolbarOrder();
// The chips the settings enable: the button bar list, less "last_order" without the receipt job,
// "last_kot" without the kitchen job and "cash_drawer" unless the receipt job opens the drawer (and the
// user may sell), in the fixed order.
QList<QString> posModernEnabledToolbarActions(const AppSettings& settings, bool maySell);

}  // namespace orvo
