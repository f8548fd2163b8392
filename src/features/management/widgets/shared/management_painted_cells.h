#pragma once

// What the back-office tables with painted cells (the invoices and the cashier sessions tables) share:
// their columns from a fixed list, the grid that fills the table widget, the places of painted buttons
// and the row frame a painted cell is drawn on, and the local time their date cells show.
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

#include <span>

#include "features/management/widgets/shared/management_table_model.h"

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace orvo {

class ManagementTable;
struct ManagementTableStyle;

struct ManagementColumnDef {
  const char* id;
  double width;
  bool centred;
  bool sortable;
};

// The columns of the table `tableId`, labelled from its column texts.
QList<ManagementTableColumn> managementColumnsFrom(const QString& tableId, std::span<const ManagementColumnDef> defs);

// A ManagementTable named `gridName` with the columns (48 pixels at the least), filling `owner`.
ManagementTable* fillWithManagementGrid(QWidget* owner, const QString& gridName, QList<ManagementTableColumn> columns);

// The painted part of a cell: its rect without the row divider at the bottom.
QRect paintedCellRect(const QRect& cell);

// A box of `width` × `height` at `offset` from the cell's start edge, centred vertically in `cell`.
QRect cellStartPlace(const QRect& cell, int offset, int width, int height, bool rtl);

// The painted part of the cell of the row `rowKey` in the column `columnId`, in the body's viewport
// coordinates; returns the row's display row, or -1 (leaving `cell` as it is) when either is not shown.
int managementCellRect(const ManagementTable* table, const QString& rowKey, const QString& columnId, QRect* cell);

// A cell's background, separator, row divider and the selected row's outline, as every cell draws them,
// without the text.
void paintManagementCellFrame(QPainter* painter, const ManagementTable* table, const QStyleOptionViewItem& option,
                              const QModelIndex& index, const ManagementTableStyle& style);

// A valid time in local time, "d MMM yyyy, HH:mm" in the interface language.
QString managementLocalTime(const QDateTime& at);

}  // namespace orvo
