/*
 * Gives tables with hand-painted cells their common geometry and background. A section turns its
 * fixed column list into labelled columns and fills its widget with a grid of them; its cell
 * painting then draws the frame first and puts text and buttons on top, while managementCellRect()
 * finds the same cell again from a row key and column id. Both go through paintedCellRect(), so
 * painted places and looked-up places leave out the same divider pixel.
 */
#include "features/management/widgets/shared/management_painted_cells.h"

#include <QLocale>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_table_parts.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/pos/transactions/pos_transactions_types.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

QList<ManagementTableColumn> managementColumnsFrom(const QString& tableId, std::span<const ManagementColumnDef> defs) {
  QList<ManagementTableColumn> columns;
  for (const ManagementColumnDef& def : defs) {
    const QString id = QString::fromLatin1(def.id);
    columns << ManagementTableColumn{.id = id, .label = tableColumnLabel(tableId, id), .width = def.width,
                                     .centred = def.centred, .sortable = def.sortable};
  }
  return columns;
}

ManagementTable* fillWithManagementGrid(QWidget* owner, const QString& gridName, QList<ManagementTableColumn> columns) {
  auto* table = new ManagementTable(owner);
  table->setObjectName(gridName);
  table->setColumns(std::move(columns));
  table->setMinimumColumnWidth(48);
  // The layout is installed on the owner itself, so the owner must not have a layout yet: Qt
  // refuses a second one.
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table);
  return table;
}

QRect paintedCellRect(const QRect& cell) { return QRect(cell.x(), cell.y(), cell.width(), cell.height() - 1); }

QRect cellStartPlace(const QRect& cell, int offset, int width, int height, bool rtl) {
  const int y = cell.y() + (cell.height() - height) / 2;
  // QRect::right() is the last pixel inside the rect, hence the + 1 to reach the edge. For a cell
  // at x 100, 80 wide, with offset 8 and a box 20 wide, left-to-right gives 108; right-to-left
  // gives 179 + 1 - 8 - 20 = 152, so the box ends 8 pixels before the edge at 180.
  const int x = rtl ? cell.right() + 1 - offset - width : cell.x() + offset;
  return QRect(x, y, width, height);
}

int managementCellRect(const ManagementTable* table, const QString& rowKey, const QString& columnId, QRect* cell) {
  const int row = table->model()->displayRowOf(rowKey);
  if (row < 0) return -1;
  const QList<ManagementTableColumn>& columns = table->model()->columns();
  for (int column = 0; column < columns.size(); ++column) {
    if (columns[column].id != columnId) continue;
    *cell = paintedCellRect(table->view()->visualRect(table->model()->index(row, column)));
    return row;
  }
  return -1;
}

void paintManagementCellFrame(QPainter* painter, const ManagementTable* table, const QStyleOptionViewItem& option,
                              const QModelIndex& index, const ManagementTableStyle& style) {
  // view() is declared as a plain QTableView, but the ManagementTable constructor creates a
  // ManagementTableView, which is what makes this downcast valid.
  auto* view = static_cast<ManagementTableView*>(table->view());
  const QRect full = option.rect;
  const QRect row = paintedCellRect(full);
  const QString key = index.data(ManagementTableModel::kRowKeyRole).toString();
  // An empty selected key means no selection; without the first test a row whose key is empty
  // would be drawn as selected.
  const bool selected = !table->selectedKey().isEmpty() && key == table->selectedKey();
  const bool hovered = view->hoveredRow() == index.row();
  const bool rtl = option.direction == Qt::RightToLeft;
  painter->fillRect(row, selected ? style.selectedRowBackground : (hovered ? style.rowHover : style.rowBackground));
  painter->fillRect(QRect(rtl ? row.left() : row.right(), row.top(), 1, row.height()), style.cellSeparator());
  painter->fillRect(QRect(full.left(), full.bottom(), full.width(), 1), style.rowDivider());
  // Painted after the separator so that the accent wins where they share pixels. Each cell adds
  // its piece of the top and bottom lines, and only the first and last columns close the sides,
  // which swap in right-to-left layouts.
  if (selected && style.outlineSelectedRow) {
    const bool first = index.column() == 0;
    const bool last = index.column() == index.model()->columnCount() - 1;
    painter->fillRect(QRect(row.left(), row.top(), row.width(), 1), style.accent);
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), style.accent);
    if (first) painter->fillRect(QRect(rtl ? row.right() : row.left(), row.top(), 1, row.height()), style.accent);
    if (last) painter->fillRect(QRect(rtl ? row.left() : row.right(), row.top(), 1, row.height()), style.accent);
  }
}

QString managementLocalTime(const QDateTime& at) {
  // The layout direction alone picks the language here, so a right-to-left translation gets Arabic
  // month names.
  const bool arabic = TranslationLoader::instance().isRightToLeft();
  const QLocale locale(arabic ? QLocale::Arabic : QLocale::English, arabic ? QLocale::SaudiArabia : QLocale::UnitedStates);
  // A time sent with an offset (or in UTC) is shown as the clock on the wall here reads it.
  return withLatinDigits(locale.toString(at.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm")));
}

}  // namespace orvo
