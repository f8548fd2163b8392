#pragma once

// The look of the back-office tables, toolbars and editors: exactly two instances, modern (slate colours,
// 40-pixel rows) and classic (grey and light blue, compact rows). of() picks the one for the widget by
// ManagementModernScope. The colours are the back office's own tokens; elements paint from them.
#include <QColor>
#include <QFont>

class QWidget;

namespace orvo {

struct ManagementTableStyle {
  bool modern = false;
  QColor headerBackground;
  QColor sortedHeaderBackground;
  QColor dropTargetHeaderBackground;
  int headerHeight = 30;
  int rowHeight = 28;
  int cellFontSize = 12;
  int headerFontSize = 12;
  QColor border;
  QColor accent;
  QColor rowBackground;
  QColor selectedRowBackground;
  QColor rowHover;
  QColor text;
  QColor mutedText;
  int cellHorizontalPadding = 5;
  bool outlineSelectedRow = true;
  QColor sortIndicator;

  static const ManagementTableStyle& modernStyle();
  static const ManagementTableStyle& classicStyle();
  static const ManagementTableStyle& of(const QWidget* widget);

  // The cell text's font: the muted or the text colour goes with it (cellTextColor).
  QFont cellFont(int weight = 400) const;
  QColor cellTextColor(bool muted) const { return muted ? mutedText : text; }
  // Size 12 (or the given size), weight 600.
  QFont headerFont(int size = 12) const;
  // The colour of a cell separator (the border at 85 % in the modern look).
  QColor cellSeparator() const;
  // The colour of a row divider (the border at 75 % in the modern look).
  QColor rowDivider() const;
  // The line under the header row: the border in the modern look, the accent in the classic look.
  QColor headerDivider() const { return modern ? border : accent; }
};

}  // namespace orvo
