#pragma once

// The data side of the back-office table engine: columns, the row source, and the model that shows the
// source filtered, sorted and paged.
//
// A table never copies the cell texts of its rows. The source answers a cell's text when a row is
// painted; sort keys (TableSortKey) are computed once per column the first time that column is sorted,
// and the filter's search text once per set of searched columns, so a sort toggle is a key comparison
// over the rows and a filter keystroke a scan of prepared lower-case texts. A table with a search box asks
// for its search texts ahead: they are then made when the rows are handed over, so the first keystroke
// costs what a later one does. Both caches live until the source changes.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "features/management/widgets/shared/table_sort.h"

namespace orvo {

// One column of a table (one entry of a column set). `id` names the cell field, forms the label key and
// is the sort key.
struct ManagementTableColumn {
  QString id;
  QString label;        // the header text, already translated
  double width = 100;   // the column's own width in logical pixels; only resizing changes it
  bool centred = false;  // centres the header label and the cells (wins over rightAligned)
  bool rightAligned = false;
  bool sortable = true;  // false: a static header cell (muted label, no sorting, no resize grip)
  bool bold = false;     // cells at weight 600
  bool muted = false;    // cells in the muted text colour
  bool rowNumber = false;  // cells count the rows as shown (1, 2, 3 …), whatever the sort
  // Shares of the width the fixed columns leave (0: a fixed column). A column with shares is never
  // narrower than its own width, which is then its least.
  int shares = 0;

  bool operator==(const ManagementTableColumn&) const = default;
};

// Per-cell emphasis a source may add on top of the column's own.
struct ManagementCellEmphasis {
  bool bold = false;
  bool muted = false;
  std::optional<QColor> tone;  // a text colour of its own (e.g. a negative amount)
  std::optional<int> weight;   // a font weight of its own (wins over bold)
};

// The rows of a table. Rows are addressed by their index in the source; the key identifies a row for
// selection. Texts are asked lazily and may be asked again: they must not change while the source is set.
class ManagementTableSource {
public:
  virtual ~ManagementTableSource() = default;
  virtual int rowCount() const = 0;
  virtual QString rowKey(int row) const = 0;
  // The text the cell shows, which is also what it filters by.
  virtual QString cellText(int row, const QString& columnId) const = 0;
  // What the cell sorts by: its text, unless the shown text does not order as the value does (a time
  // shown day first sorts by its ISO form).
  virtual QString sortText(int row, const QString& columnId) const { return cellText(row, columnId); }
  virtual ManagementCellEmphasis cellEmphasis(int /*row*/, const QString& /*columnId*/) const { return {}; }
};

// A source over rows of ready texts: one text per field, fields named once.
class ManagementTextRows final : public ManagementTableSource {
public:
  explicit ManagementTextRows(QStringList fields);

  void reserve(int rows);
  // `cells` in the order of the fields; missing trailing cells read as empty.
  void append(QString key, QStringList cells);

  int rowCount() const override { return static_cast<int>(keys_.size()); }
  QString rowKey(int row) const override { return keys_[row]; }
  QString cellText(int row, const QString& columnId) const override;

private:
  QStringList fields_;
  QHash<QString, int> fieldIndex_;
  std::vector<QString> keys_;
  std::vector<QStringList> cells_;
};

// Shows a source through one column set, filtered, sorted and paged. Display rows are the rows of the
// current page; sourceRow() maps them back.
class ManagementTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  static constexpr int kRowKeyRole = Qt::UserRole + 1;
  static constexpr int kEmphasisRole = Qt::UserRole + 2;

  explicit ManagementTableModel(QObject* parent = nullptr);

  // A new source drops every cache; sort, filter and page choices stay.
  void setSource(std::shared_ptr<const ManagementTableSource> source);
  const ManagementTableSource* source() const { return source_.get(); }
  void setColumns(QList<ManagementTableColumn> columns);
  const QList<ManagementTableColumn>& columns() const { return columns_; }
  ManagementTableColumn& column(int index) { return columns_[index]; }

  void setSort(const TableSortState& state);
  const TableSortState& sort() const { return sort_; }
  // While set, rows keep the source's order; the sort state stays (the header keeps showing it) and
  // applies again once this is cleared.
  void setKeepSourceOrder(bool keep);
  bool keepsSourceOrder() const { return keepSourceOrder_; }

  // Keeps rows whose text in one of `columnIds` (every column of the set when empty) contains `needle`,
  // ignoring case; an empty or blank needle keeps every row.
  void setTextFilter(const QString& needle, const QStringList& columnIds = {});
  // While set, the search texts of the searched columns are made whenever rows or columns are handed over
  // (not on the first keystroke); off by default, as a table without a search box never needs them.
  void setSearchTextsAhead(bool ahead);
  // A further condition on source rows, or none.
  void setRowFilter(std::function<bool(int sourceRow)> accept);

  // 0 shows every row on one page.
  void setPageSize(int rows);
  void setPage(int page);
  int page() const { return page_; }
  int pageCount() const;
  // Rows that pass the filters (on every page).
  int matchingRowCount() const { return static_cast<int>(matching_.size()); }

  int sourceRow(int displayRow) const;
  QString rowKey(int displayRow) const;
  // The display row of the key on the current page, or -1.
  int displayRowOf(const QString& key) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  const std::vector<TableSortKey>& sortKeys(const QString& columnId);
  const std::vector<QString>& searchTexts();
  // Makes the search texts of the searched columns ahead of the first keystroke.
  void prepareSearch();
  void recomputeOrder();
  void recomputeMatching();
  void showPage();

  std::shared_ptr<const ManagementTableSource> source_;
  QList<ManagementTableColumn> columns_;
  TableSortState sort_;
  bool keepSourceOrder_ = false;
  QString needle_;
  QStringList filterColumns_;
  std::function<bool(int)> rowFilter_;
  int pageSize_ = 0;
  int page_ = 0;

  QHash<QString, std::vector<TableSortKey>> sortKeyCache_;
  QStringList searchTextColumns_;
  std::vector<QString> searchTextCache_;
  bool searchTextsReady_ = false;
  bool searchTextsAhead_ = false;

  std::vector<int> ordered_;   // every source row in sort order
  std::vector<int> matching_;  // the ordered rows that pass the filters
  int pageStart_ = 0;
  int pageRows_ = 0;
};

}  // namespace orvo
