#pragma once

#include <QString>

#include <optional>

#include "core/printing/print_alignment.h"

namespace orvo {

// The sides a table cell (or a bordered block) draws.
struct PrintTableCellBorders {
  bool top = false;
  bool right = false;
  bool bottom = false;
  bool left = false;

  bool any() const { return top || right || bottom || left; }

  static constexpr PrintTableCellBorders all() { return {true, true, true, true}; }
  static constexpr PrintTableCellBorders none() { return {}; }

  bool operator==(const PrintTableCellBorders&) const = default;
};

// One cell of a template table as read by PosPrintBlockUtils::parseTableCells.
struct PrintTableCell {
  std::optional<QString> text;
  bool skip = false;  // keeps its columns, prints nothing
  int colspan = 1;    // 1..8
  LayoutAlign align = LayoutAlign::start;
  bool bold = false;
  std::optional<QString> lang;
  PrintTableCellBorders borders;

  bool operator==(const PrintTableCell&) const = default;
};

}  // namespace orvo
