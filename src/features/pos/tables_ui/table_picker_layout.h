#pragma once

// What a table picker answers, and the width and grid rules of the pickers' resizable panels.
//
// Every table picker (classic and modern) completes with a TablePickerOutcome; the table picker flow acts
// on it. The classic table picker's panel keeps its width within TablePickerLayout::clampWidth and lays its
// tiles out by columnsForWidth and tileAspectRatio; the classic waiter picker's panel is clamped by
// WaiterPickerLayout::clampWidth. All lengths are logical pixels.
#include <QtGlobal>

#include <optional>

#include "core/models/pos_table.h"

namespace orvo {

class TablePickerOutcome {
public:
  enum class Kind {
    dismissed,   // closed by its close button, a tap outside or the back action
    clearTable,  // the clear-table button, or a tap on the order's own table
    table,       // a table was chosen
  };

  static TablePickerOutcome dismissed() { return TablePickerOutcome(Kind::dismissed, std::nullopt); }
  static TablePickerOutcome clearTable() { return TablePickerOutcome(Kind::clearTable, std::nullopt); }
  // The table as the board held it when it was tapped.
  static TablePickerOutcome chosen(PosTable table) { return TablePickerOutcome(Kind::table, std::move(table)); }

  TablePickerOutcome() = default;

  Kind kind() const { return kind_; }
  bool isDismissed() const { return kind_ == Kind::dismissed; }
  bool isClearTable() const { return kind_ == Kind::clearTable; }
  // The chosen table; none for the other outcomes.
  const std::optional<PosTable>& table() const { return table_; }

  bool operator==(const TablePickerOutcome&) const = default;

private:
  TablePickerOutcome(Kind kind, std::optional<PosTable> table) : kind_(kind), table_(std::move(table)) {}

  Kind kind_ = Kind::dismissed;
  std::optional<PosTable> table_;
};

class TablePickerLayout {
public:
  TablePickerLayout() = delete;

  static constexpr double kMinWidth = 280;
  static constexpr double kMaxWidth = 780;
  static constexpr double kDefaultWidth = 440;
  static constexpr double kGridInset = 16;  // on each side
  static constexpr double kGap = 10;        // between tiles, both ways

  // The wished width within [280, min(0.9 × screen, 780)]; on a screen so narrow that 0.9 × its width
  // is below 280, that upper bound.
  static double clampWidth(double wished, double screenWidth);
  // floor((width − 32 + 10) / 158), from 1 to 4.
  static int columnsForWidth(double width);
  // Width over height of one tile: 1.15 for a tile below 130 wide, 1.3 below 160, 1.45 below 200, else
  // (and for a width that is not a number) 1.6.
  static double tileAspectRatio(int columns, double width);
  // The width of one tile in a panel that wide with that many columns.
  static double tileWidth(int columns, double width);
};

class WaiterPickerLayout {
public:
  WaiterPickerLayout() = delete;

  static constexpr double kMinWidth = 280;
  static constexpr double kMaxWidth = 520;

  // The width within [280, min(0.9 × screen, 520)]; the upper bound when that is below 280.
  static double clampWidth(double width, double screenWidth);
};

// The modern table dialog's grid: tiles at most 168 wide and 148 tall, 10 apart, inside an inset of 14.
struct ModernTableGrid {
  static constexpr double kInset = 14;
  static constexpr double kGap = 10;
  static constexpr double kTileHeight = 148;
  static constexpr double kTileMaxWidth = 168;

  int columns = 1;
  double tileWidth = 0;

  // For a panel that wide: columns = ceil((width − 28) / 178), at least 1, sharing the room equally.
  static ModernTableGrid forPanelWidth(double panelWidth);

  bool operator==(const ModernTableGrid&) const = default;
};

// The modern side panel's width for a wished one: within [min, max], the maximum never above the area's
// width − 16 (and at least 1) and the minimum never above the maximum.
double modernSidePanelWidth(double wished, double areaWidth, double minWidth, double maxWidth);

}  // namespace orvo
