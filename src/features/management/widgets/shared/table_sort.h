#pragma once

// The one sort rule of the back-office tables.
//
// A cell sorts by its text, trimmed: empty cells first, then cells that read as numbers (after every "%"
// and "," is removed: "1,250.50" is 1250.5, "15%" is 15) by value, then every other cell by its
// lower-cased text, code unit by code unit. The three classes make the order total (a strict weak
// ordering), so "9" < "10" < "1a" holds with no cycle, and no cell reads as NaN.
//
// Tables sort on keys computed once per cell (TableSortKey) rather than on texts, and sort stably:
// rows whose keys are equal keep the order they were given in, in both directions.
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

namespace orvo {

enum class SortDirection { ascending, descending };

// The sort choice of one table: none until a column is chosen; there is no way back to unsorted.
struct TableSortState {
  std::optional<QString> column;
  SortDirection direction = SortDirection::ascending;

  // The same column flips the direction; another column becomes the sort column, ascending.
  void toggle(const QString& columnId);
  bool isSorted(const QString& columnId) const { return column && *column == columnId; }
  bool isAscending(const QString& columnId) const {
    return isSorted(columnId) && direction == SortDirection::ascending;
  }
};

// The cell as a number ("%" and "," removed, trimmed, then an optional sign, digits with an optional
// fraction, an optional exponent); nothing for anything else, "NaN" and "Infinity" included.
std::optional<double> parseSortableNumber(const QString& text);

struct TableSortKey {
  enum Class : unsigned char { emptyCell = 0, numberCell = 1, textCell = 2 };
  Class kind = emptyCell;
  double number = 0;
  QString folded;  // the lower-cased text, for text cells

  static TableSortKey of(const QString& cellText);
};

// Negative, zero or positive.
int compareSortKeys(const TableSortKey& a, const TableSortKey& b);
// compareSortKeys of both texts' keys.
int compareCellValues(const QString& a, const QString& b);

// The rows in table order: the list itself when no column is chosen or it has fewer than 2 rows;
// otherwise a stably sorted copy by the chosen column's cell text (`valueOf(row, columnId)`), reversed in
// direction (not in tie order) when descending. The input is never changed.
template <typename Row>
QList<Row> sortTableRows(const QList<Row>& rows, const TableSortState& state,
                         const std::function<QString(const Row&, const QString&)>& valueOf) {
  if (!state.column || rows.size() < 2) return rows;
  std::vector<TableSortKey> keys;
  keys.reserve(rows.size());
  for (const Row& row : rows) keys.push_back(TableSortKey::of(valueOf(row, *state.column)));
  std::vector<qsizetype> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  const bool descending = state.direction == SortDirection::descending;
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
    const int c = compareSortKeys(keys[a], keys[b]);
    return descending ? c > 0 : c < 0;
  });
  QList<Row> sorted;
  sorted.reserve(rows.size());
  for (qsizetype index : order) sorted.append(rows[index]);
  return sorted;
}

}  // namespace orvo
