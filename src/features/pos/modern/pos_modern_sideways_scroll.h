#pragma once

// The modern screen's rows of chips scroll sideways: the mouse wheel's turn moves them along the row.
class QAbstractScrollArea;
class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace orvo {

void scrollSidewaysWithWheel(QAbstractScrollArea* area);

// A row that scrolls sideways without scroll bars (the wheel too), over a clear background. Its layout has
// no margins and ends with a stretch; items go in before it:
//
//   const SidewaysRow chips = sidewaysRow(this);
//   chips.layout->insertWidget(chips.layout->count() - 1, chip);
struct SidewaysRow {
  QScrollArea* scroll;
  QWidget* row;
  QHBoxLayout* layout;
};
SidewaysRow sidewaysRow(QWidget* parent);

}  // namespace orvo
