#pragma once

// SalesHistoryDataTable: the one table of the sales history and the cashier view, on the back office's
// table engine (ManagementTable: its header, sorting, resize grips, fill column, wheel and looks). This
// class adds only what the histories need on top:
//   - rows given as maps (HistoryRow) with per-cell tones: "positive" green and semi-bold, "negative" red and
//     semi-bold, "emphasis" and "bold" bold;
//   - a trailer under the rows: a small spinner while a further page loads, else the end text once all is
//     loaded;
//   - load-more: the action runs once each time the rows come within 80 pixels of their end, and again
//     only after scrolling back above that line;
//   - the loading spinner and the empty text in place of rows, and the list back at the top when a new
//     first page arrives.
// Time columns sort by their time (the row's X + "Sort" key), not by their day-first text. Widths and sort
// survive new rows; a new column set starts from its own widths.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/history/models/sales_history_columns.h"
#include "features/history/models/sales_history_mapper.h"

class QLabel;

namespace orvo {

class BusySpinner;
class ManagementTable;

struct SalesHistoryTableInputs {
  QList<SalesHistoryColumn> columns;
  QList<HistoryRow> rows;
  QString fillColumnId;
  std::optional<QString> selectedRowId;
  std::function<void(const HistoryRow&)> onRowTap;  // none: rows are inert
  bool loading = false;
  bool loadingMore = false;
  bool hasMore = false;
  std::function<void()> onLoadMore;
  std::optional<QString> endText;
  QString emptyText;
};

class SalesHistoryDataTable : public QWidget {
  Q_OBJECT

public:
  static constexpr double kMinColumnWidth = 36;
  static constexpr int kLoadMoreDistance = 80;

  explicit SalesHistoryDataTable(QWidget* parent = nullptr);
  ~SalesHistoryDataTable() override;

  void setInputs(SalesHistoryTableInputs inputs);
  const SalesHistoryTableInputs& inputs() const { return inputs_; }

  ManagementTable* table() const { return table_; }
  // What the body shows in place of rows: the empty text, or nothing.
  QString shownEmptyText() const;
  bool showsLoading() const;
  // The trailer under the rows: shown, and its text (empty while the spinner shows).
  bool showsTrailer() const;
  QString trailerText() const;
  bool trailerSpinning() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void onVerticalScroll();
  void placeOverlay();
  void updateTrailer();

  SalesHistoryTableInputs inputs_;
  ManagementTable* table_;
  QWidget* overlay_;
  QLabel* emptyLabel_;
  BusySpinner* loadingSpinner_;
  QWidget* trailer_;
  QLabel* trailerLabel_;
  BusySpinner* trailerSpinner_;
  bool loadMoreRequested_ = false;
  bool hasInputs_ = false;
};

}  // namespace orvo
