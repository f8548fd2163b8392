/*
 * Turns a row source into the rows a view shows by narrowing lists of source indexes: ordered_
 * holds them in sort order, matching_ keeps those that pass the filters, and pageStart_ with
 * pageRows_ cuts the current page out of matching_. Setters rerun this chain from the first step
 * their change touches, in the order recomputeOrder, recomputeMatching, showPage, between
 * beginResetModel and endResetModel. Sort keys and search texts are cached by source row, so they
 * hold for one source.
 */
#include "features/management/widgets/shared/management_table_model.h"

#include <QColor>

#include <algorithm>
#include <numeric>

namespace orvo {

ManagementTextRows::ManagementTextRows(QStringList fields) : fields_(std::move(fields)) {
  // Reads fields_ because the parameter has been moved from. A field named twice keeps its last
  // position, as insert replaces the earlier one.
  for (int i = 0; i < fields_.size(); ++i) fieldIndex_.insert(fields_[i], i);
}

void ManagementTextRows::reserve(int rows) {
  keys_.reserve(rows);
  cells_.reserve(rows);
}

void ManagementTextRows::append(QString key, QStringList cells) {
  keys_.push_back(std::move(key));
  cells_.push_back(std::move(cells));
}

// An unknown column and a row with too few cells both give an empty text: with fields a, b, c and
// two cells, column c has index 2, which is not below 2. The row index itself is not checked.
QString ManagementTextRows::cellText(int row, const QString& columnId) const {
  const auto found = fieldIndex_.constFind(columnId);
  if (found == fieldIndex_.cend()) return {};
  const QStringList& cells = cells_[row];
  return *found < cells.size() ? cells[*found] : QString();
}

ManagementTableModel::ManagementTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ManagementTableModel::setSource(std::shared_ptr<const ManagementTableSource> source) {
  beginResetModel();
  source_ = std::move(source);
  // Both caches are indexed by source row and must go before the steps below read them. The ready
  // flag matters too: the searched columns may be unchanged and would otherwise pass for a hit.
  sortKeyCache_.clear();
  searchTextCache_.clear();
  searchTextsReady_ = false;
  prepareSearch();
  recomputeOrder();
  recomputeMatching();
  showPage();
  endResetModel();
}

void ManagementTableModel::setSearchTextsAhead(bool ahead) {
  searchTextsAhead_ = ahead;
  prepareSearch();
}

void ManagementTableModel::prepareSearch() {
  if (!searchTextsAhead_ || !source_ || columns_.isEmpty()) return;
  (void)searchTexts();
}

void ManagementTableModel::setColumns(QList<ManagementTableColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  if (sort_.column) {
    const bool known = std::any_of(columns_.begin(), columns_.end(),
                                   [this](const ManagementTableColumn& c) { return c.id == *sort_.column; });
    // A sort on a column that has gone is dropped and the source order restored. Otherwise
    // ordered_ still holds, as it depends on the source and the sort, not on the column set.
    if (!known) {
      sort_ = {};
      recomputeOrder();
    }
  }
  prepareSearch();
  recomputeMatching();
  showPage();
  endResetModel();
}

void ManagementTableModel::setSort(const TableSortState& state) {
  beginResetModel();
  sort_ = state;
  recomputeOrder();
  recomputeMatching();
  showPage();
  endResetModel();
}

void ManagementTableModel::setKeepSourceOrder(bool keep) {
  if (keepSourceOrder_ == keep) return;
  beginResetModel();
  keepSourceOrder_ = keep;
  recomputeOrder();
  recomputeMatching();
  showPage();
  endResetModel();
}

void ManagementTableModel::setTextFilter(const QString& needle, const QStringList& columnIds) {
  beginResetModel();
  needle_ = needle.trimmed().toLower();
  filterColumns_ = columnIds;
  page_ = 0;
  recomputeMatching();
  showPage();
  endResetModel();
}

void ManagementTableModel::setRowFilter(std::function<bool(int)> accept) {
  beginResetModel();
  // The outcome is kept in matching_, so when something the condition reads changes, the rows
  // follow at the next rebuild, not by themselves.
  rowFilter_ = std::move(accept);
  page_ = 0;
  recomputeMatching();
  showPage();
  endResetModel();
}

void ManagementTableModel::setPageSize(int rows) {
  beginResetModel();
  pageSize_ = std::max(0, rows);
  page_ = 0;
  showPage();
  endResetModel();
}

void ManagementTableModel::setPage(int page) {
  beginResetModel();
  page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
  showPage();
  endResetModel();
}

int ManagementTableModel::pageCount() const {
  if (pageSize_ <= 0) return 1;
  const int rows = matchingRowCount();
  // Rounds up: 45 rows at 20 a page give (45 + 19) / 20 = 3. An empty result still counts as one
  // page.
  return std::max(1, (rows + pageSize_ - 1) / pageSize_);
}

int ManagementTableModel::sourceRow(int displayRow) const {
  if (displayRow < 0 || displayRow >= pageRows_) return -1;
  return matching_[pageStart_ + displayRow];
}

QString ManagementTableModel::rowKey(int displayRow) const {
  const int row = sourceRow(displayRow);
  return row < 0 ? QString() : source_->rowKey(row);
}

// Looks through the current page only, so a key that is filtered out or on another page gives -1.
int ManagementTableModel::displayRowOf(const QString& key) const {
  if (key.isEmpty()) return -1;
  for (int i = 0; i < pageRows_; ++i) {
    if (source_->rowKey(matching_[pageStart_ + i]) == key) return i;
  }
  return -1;
}

int ManagementTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : pageRows_; }

int ManagementTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ManagementTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !source_) return {};
  const int row = sourceRow(index.row());
  if (row < 0 || index.column() >= columns_.size()) return {};
  const ManagementTableColumn& column = columns_[index.column()];
  switch (role) {
    case Qt::DisplayRole:
      // Counts on across pages: with 20 rows a page, the first row of the second page shows 20 + 0
      // + 1 = 21.
      if (column.rowNumber) return QString::number(pageStart_ + index.row() + 1);
      return source_->cellText(row, column.id);
    case kRowKeyRole: return source_->rowKey(row);
    case kEmphasisRole: {
      const ManagementCellEmphasis emphasis = source_->cellEmphasis(row, column.id);
      // The cell delegate reads this list by position, so the order bold, muted, tone, weight must
      // stay. An invalid tone or a weight of 0 means the source set none.
      QVariantList packed{emphasis.bold || column.bold, emphasis.muted || column.muted,
                          emphasis.tone ? QVariant(*emphasis.tone) : QVariant(), emphasis.weight.value_or(0)};
      return packed;
    }
    case Qt::TextAlignmentRole: {
      const Qt::Alignment horizontal =
          column.centred ? Qt::AlignHCenter : (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft);
      return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    default: return {};
  }
}

QVariant ManagementTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  if (role == Qt::DisplayRole) return columns_[section].label;
  return {};
}

const std::vector<TableSortKey>& ManagementTableModel::sortKeys(const QString& columnId) {
  auto found = sortKeyCache_.find(columnId);
  if (found != sortKeyCache_.end()) return *found;
  std::vector<TableSortKey> keys;
  const int rows = source_ ? source_->rowCount() : 0;
  keys.reserve(rows);
  for (int row = 0; row < rows; ++row) keys.push_back(TableSortKey::of(source_->sortText(row, columnId)));
  // The reference points into the hash, so it must be used before another column's keys are
  // inserted.
  return *sortKeyCache_.insert(columnId, std::move(keys));
}

const std::vector<QString>& ManagementTableModel::searchTexts() {
  QStringList wanted = filterColumns_;
  if (wanted.isEmpty()) {
    for (const ManagementTableColumn& column : columns_) wanted << column.id;
  }
  // A hit needs the same columns in the same order. The needle plays no part, so typing on reuses
  // the texts.
  if (searchTextsReady_ && wanted == searchTextColumns_) return searchTextCache_;
  searchTextColumns_ = wanted;
  searchTextCache_.clear();
  const int rows = source_ ? source_->rowCount() : 0;
  searchTextCache_.reserve(rows);
  // One lower-case text per row; a separator no needle holds keeps a match inside one cell. Lower-casing
  // maps each character alone, so the joined text is lowered once, in place when it is all ASCII.
  qsizetype length = 0;
  for (int row = 0; row < rows; ++row) {
    QString text;
    text.reserve(length);
    for (const QString& id : wanted) {
      text += source_->cellText(row, id);
      text += QChar(0x1F);
    }
    length = std::max(length, text.size());
    char16_t* at = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = at + text.size();
    bool ascii = true;
    for (char16_t* c = at; c != end; ++c) {
      if (*c >= 0x80) {
        // Letters lowered before the first non-ASCII character do no harm, as the whole text then
        // goes through toLower().
        ascii = false;
        break;
      }
      if (*c >= u'A' && *c <= u'Z') *c = static_cast<char16_t>(*c + (u'a' - u'A'));
    }
    searchTextCache_.push_back(ascii ? std::move(text) : std::move(text).toLower());
  }
  searchTextsReady_ = true;
  return searchTextCache_;
}

void ManagementTableModel::recomputeOrder() {
  const int rows = source_ ? source_->rowCount() : 0;
  ordered_.resize(rows);
  std::iota(ordered_.begin(), ordered_.end(), 0);
  if (!sort_.column || rows < 2 || keepSourceOrder_) return;
  const std::vector<TableSortKey>& keys = sortKeys(*sort_.column);
  const bool descending = sort_.direction == SortDirection::descending;
  // Equal keys keep their source order in both directions, which reversing an ascending result
  // would not give. If rows 0 and 2 tie and row 1 is smaller, ascending yields 1, 0, 2 and
  // descending 0, 2, 1.
  std::stable_sort(ordered_.begin(), ordered_.end(), [&keys, descending](int a, int b) {
    const int c = compareSortKeys(keys[a], keys[b]);
    return descending ? c > 0 : c < 0;
  });
}

void ManagementTableModel::recomputeMatching() {
  matching_.clear();
  const bool byText = !needle_.isEmpty();
  if (!byText && !rowFilter_) {
    matching_ = ordered_;
    return;
  }
  const std::vector<QString>* texts = byText ? &searchTexts() : nullptr;
  matching_.reserve(ordered_.size());
  for (int row : ordered_) {
    if (byText && !(*texts)[row].contains(needle_)) continue;
    if (rowFilter_ && !rowFilter_(row)) continue;
    matching_.push_back(row);
  }
}

void ManagementTableModel::showPage() {
  const int rows = matchingRowCount();
  if (pageSize_ <= 0) {
    page_ = 0;
    pageStart_ = 0;
    pageRows_ = rows;
    return;
  }
  // A filter or a new source may have left fewer pages than page_ expects. With 45 rows at 20 a
  // page, page 5 becomes 2, which starts at 40 and shows 5 rows.
  page_ = std::clamp(page_, 0, std::max(0, pageCount() - 1));
  pageStart_ = page_ * pageSize_;
  pageRows_ = std::clamp(rows - pageStart_, 0, pageSize_);
}

}  // namespace orvo
