#pragma once

// ManagementTable: the one table of the back office and of the sales history (a QTableView with its own
// model, header, cell painting and footer).
//
//   auto rows = std::make_shared<ManagementTextRows>(QStringList{"name", "phone"});
//   rows->append(customer.id, {customer.name, customer.phone});
//   auto* table = new ManagementTable(parent);
//   table->setColumns({{.id = "name", .label = tableColumnLabel("customers", "name"), .width = 180},
//                      {.id = "phone", .label = ..., .width = 120}});
//   table->setFillColumn("name");
//   table->setMinimumColumnWidth(36);
//   table->setSource(rows);
//   connect(table, &ManagementTable::rowClicked, this, [this](const QString& key) { ... });
//
// Layout. The columns' own widths add up to the natural width N. When N exceeds the viewport width W by
// more than 0.5 the table overflows: columns keep their widths and the body scrolls sideways, with the
// header (and the footer) following the body. Otherwise the fill column takes the spare width W − N; the
// column's own width is left as it is and comes back when the area narrows. When columns have shares,
// they split the width the fixed columns leave by their shares instead (each at least its own width).
//
// Header. A tap on a sortable header toggles the sort (TableSortState: the same column flips, another
// starts ascending). The 8-pixel grip at a header cell's trailing edge resizes the column from its own
// width (not the stretched one), clamped between the minimum column width and 480. Columns that are not
// sortable get a static header: a muted label, no tap, no grip.
//
// Wheel. A vertical wheel scrolls the rows; over a list that cannot scroll vertically while the table
// overflows it scrolls sideways; a horizontal wheel always scrolls sideways.
//
// Look: ManagementTableStyle::of(this), so the classic or modern look follows ManagementModernScope.
// Column widths and sort choices live as long as the table; nothing is stored.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "features/management/widgets/shared/management_table_model.h"

class QHeaderView;

namespace orvo {

class ManagementTableHeader;
class ManagementTableFooter;
class ManagementTableView;

class ManagementTable : public QWidget {
  Q_OBJECT

public:
  static constexpr double kMaxColumnWidth = 480;

  explicit ManagementTable(QWidget* parent = nullptr);
  ~ManagementTable() override;

  // A column set: the columns start at their given widths, unsorted when the sort column is not among
  // them. Switching sets keeps the source and its caches.
  void setColumns(QList<ManagementTableColumn> columns);
  QList<ManagementTableColumn> columns() const { return model_->columns(); }
  // The column that takes the spare width (the first column when none or an unknown id is set).
  void setFillColumn(const QString& columnId);
  void setMinimumColumnWidth(double width);
  // Header labels cut to their column's width with "..." (truncateColumnLabel) as the widths change.
  void setShortenLabels(bool shorten);
  bool shortenLabels() const { return shortenLabels_; }
  // In the modern look (whose header cells are padded more widely) every column of a set starts no narrower
  // than its header label needs with the sort arrow beside it, so a narrow column reads "Code", not "Cod".
  // Widths the user drags are kept as dragged.
  void setModernWidthsFitLabels(bool fit);
  // The header label of the column as drawn now.
  QString shownLabel(const QString& columnId) const;
  double minimumColumnWidth() const { return minimumColumnWidth_; }
  // The header label's font size in the classic and in the modern look (12 in both unless set).
  void setHeaderFontSizes(int classic, int modern);
  // The header label's font size in the look drawn now.
  int headerFontSize() const;
  // The rows' height (without their divider) in the classic and in the modern look; the look's own for
  // none.
  void setRowHeights(std::optional<int> classic, std::optional<int> modern);
  // The rows' height (without their divider) in the look drawn now.
  int rowHeight() const;
  // The header's height (without the line under it) in the classic and in the modern look; the look's own for
  // none.
  void setHeaderHeights(std::optional<int> classic, std::optional<int> modern);
  // The header's height (without the line under it) in the look drawn now.
  int headerHeight() const;

  void setSource(std::shared_ptr<const ManagementTableSource> source);

  // See ManagementTableModel.
  void setTextFilter(const QString& needle, const QStringList& columnIds = {});
  // A table with a search box: its search texts are made with its rows, so the first keystroke is as quick
  // as a later one.
  void setSearchTextsAhead(bool ahead);
  void setRowFilter(std::function<bool(int sourceRow)> accept);
  void setPageSize(int rows);
  void setPage(int page);
  int page() const { return model_->page(); }
  int pageCount() const { return model_->pageCount(); }
  int matchingRowCount() const { return model_->matchingRowCount(); }

  // Long-press column moves: a header cell held for kColumnDragDelayMs starts dragging its column, and a
  // drop on another cell moves it there (moveColumn). Off unless set; a shorter press still sorts.
  static constexpr int kColumnDragDelayMs = 500;
  void setColumnsMovable(bool movable) { columnsMovable_ = movable; }
  bool columnsMovable() const { return columnsMovable_; }
  // Takes the dragged column out and puts it in the target's place: after the target when it moved
  // towards the end, before it when it moved towards the start. Nothing for equal or unknown ids.
  void moveColumn(const QString& draggedId, const QString& targetId);
  // The column being dragged and the cell it hovers over, or empty.
  QString draggedColumn() const { return draggedColumn_; }
  QString columnDropTarget() const { return columnDropTarget_; }
  void beginColumnDrag(const QString& columnId);
  void hoverColumnDrag(const QString& targetId);
  void endColumnDrag(bool drop);

  // Sorting as a header tap does it.
  void toggleSort(const QString& columnId);
  const TableSortState& sortState() const { return model_->sort(); }
  // See ManagementTableModel::setKeepSourceOrder.
  void setKeepSourceOrder(bool keep);

  // The row drawn as selected; none for an empty key.
  void setSelectedKey(const QString& key);
  QString selectedKey() const { return selectedKey_; }

  // A footer row under the body, one text per column id, scrolled with the body; an empty map hides it.
  void setFooterTexts(const QHash<QString, QString>& texts);

  // An element after the last row, scrolled with the rows (a "load more" row, an end note), or none.
  void setTrailing(QWidget* trailing);
  QWidget* trailing() const;
  // A footer of the table's own (totals under their columns) standing under the body, outside its scroll;
  // it follows the body sideways by itself.
  void setFooterWidget(QWidget* footer);
  QWidget* footerWidget() const { return footerWidget_; }

  // What is shown now.
  bool isOverflowing() const { return overflowing_; }
  double naturalWidth() const;
  // The column's width as shown (with the spare width for the fill column) and its own width.
  int shownWidth(const QString& columnId) const;
  double ownWidth(const QString& columnId) const;
  QStringList visibleKeys() const;
  QString resizingColumn() const { return resizingColumn_; }

  QTableView* view() const;
  ManagementTableHeader* header() const { return header_; }
  ManagementTableFooter* footer() const { return footer_; }
  ManagementTableModel* model() const { return model_; }

  // Resizing as the grip does it: start from the column's own width at the pointer's global x, follow the
  // pointer (mirrored in right-to-left layouts), end.
  void beginColumnResize(const QString& columnId, double globalX);
  void updateColumnResize(const QString& columnId, double globalX);
  void endColumnResize();

Q_SIGNALS:
  void rowClicked(const QString& key);
  void rowDoubleClicked(const QString& key);

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  friend class ManagementTableView;
  int columnIndex(const QString& columnId) const;
  void relayoutColumns();
  void applyStyle();
  void fitWidthsToLabels();

  ManagementTableModel* model_;
  ManagementTableView* view_;
  ManagementTableHeader* header_;
  ManagementTableFooter* footer_;
  QWidget* footerWidget_ = nullptr;
  QString fillColumn_;
  double minimumColumnWidth_ = 48;
  bool shortenLabels_ = false;
  bool modernWidthsFitLabels_ = false;
  QSet<QString> fittedColumns_;  // the columns widened for their label once
  std::optional<int> classicRowHeight_;
  std::optional<int> modernRowHeight_;
  std::optional<int> classicHeaderHeight_;
  std::optional<int> modernHeaderHeight_;
  int classicHeaderFontSize_ = 12;
  int modernHeaderFontSize_ = 12;
  QString selectedKey_;
  bool overflowing_ = false;
  QString resizingColumn_;
  bool columnsMovable_ = false;
  QString draggedColumn_;
  QString columnDropTarget_;
  double resizeStartX_ = 0;
  double resizeStartWidth_ = 0;
};

}  // namespace orvo
