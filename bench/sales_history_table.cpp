// The sales history's documents table over 10,000 invoices (goal: a keystroke of the number filter within
// 16 ms, each case within 2x of a bare QTableView with a QSortFilterProxyModel over the same row texts).
//
//  - BM_HistorySortText / BM_PlainSortText: the customer column sorted (direction flipped each round) and
//    the viewport drawn.
//  - BM_HistorySortAmount / BM_PlainSortAmount: the same on the total column (the floor sorts a numeric
//    role).
//  - BM_HistoryNumberKeystroke / BM_PlainNumberKeystroke: one keystroke in the document number field ("R1"
//    then "R12", and back) as the page handles it: the state's filtered invoices, their rows, the table's
//    new rows, the footer's count and total, the viewport drawn. The floor is the proxy's fixed-string
//    filter on the number column.
//  - BM_HistoryScroll / BM_PlainScroll: the rows scrolled by one viewport and drawn.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTimeZone>

#include <vector>

#include "offscreen_benchmark_main.h"
#include "view_benchmark.h"
#include "features/history/models/sales_history_columns.h"
#include "features/history/providers/sales_history_index.h"
#include "features/history/providers/sales_history_provider.h"
#include "features/history/widgets/sales_history_data_table.h"
#include "features/management/widgets/shared/management_table.h"

namespace {

using namespace orvo;
using namespace orvo::bench;

constexpr int kRows = 10000;

const QList<InvoiceRecord>& invoices() {
  static const QList<InvoiceRecord> list = [] {
    QList<InvoiceRecord> out;
    out.reserve(kRows);
    for (int n = 0; n < kRows; ++n) {
      const int scrambled = (n * 7919) % kRows;
      const QString id = QString::number(n + 1);
      Json raw{{"id", id.toStdString()},
               {"ref", QStringLiteral("R%1").arg(scrambled).toStdString()},
               {"type", "simplified-tax-invoice"},
               {"user_name", scrambled % 2 ? "Demo Cashier" : "Maha Owner"},
               {"user_id", scrambled % 2 ? 1 : 21},
               {"customer", {{"name", QStringLiteral("Customer %1").arg(scrambled % 300).toStdString()}}},
               {"created_at", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC)
                                  .addSecs(scrambled * 7)
                                  .toString(Qt::ISODate)
                                  .toStdString()},
               {"payment_method", "cash"},
               {"total", 1 + (scrambled % 977) + (scrambled % 100) / 100.0},
               {"total_vat", 3.5},
               {"net_amount", 20}};
      out.append(InvoiceRecord{id, raw});
    }
    return out;
  }();
  return list;
}

SalesHistoryState stateWith(const QString& number) {
  SalesHistoryState state;
  state.invoices = invoices();
  state.page = 1;
  state.filters.documentNumber = number;
  return state;
}

SalesHistoryTableInputs inputsOf(const SalesHistoryState& state) {
  SalesHistoryTableInputs in;
  in.columns = SalesHistoryColumns::documents();
  in.rows = state.invoiceRows();
  in.fillColumnId = QStringLiteral("customer");
  in.emptyText = QStringLiteral("none");
  return in;
}

const QStringList kShown{"number", "customer", "total"};

class PlainModel : public QAbstractTableModel {
public:
  PlainModel() {
    const QList<HistoryRow> rows = stateWith({}).invoiceRows();
    for (const HistoryRow& row : rows) {
      QStringList texts;
      for (const SalesHistoryColumn& column : SalesHistoryColumns::documents()) texts << row.value(column.id);
      rows_.push_back(texts);
    }
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 15; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) return rows_[index.row()].value(index.column());
    if (role == Qt::UserRole) return rows_[index.row()].value(index.column()).toDouble();
    return {};
  }

private:
  std::vector<QStringList> rows_;
};

struct History {
  SalesHistoryDataTable table;
  QImage canvas;
  History() {
    table.resize(1200, 700);
    table.setInputs(inputsOf(stateWith({})));
    table.show();
    canvas = firstFrame(table.table()->view()->viewport());
  }
  void draw() { drawViewport(table.table()->view()->viewport(), canvas); }
};

// The floor: the same row texts in Qt's table, its filter on the number column.
struct Plain : PlainTable<PlainModel> {
  Plain() : PlainTable(3) {}
};

void historySort(benchmark::State& state, const QString& column) {
  History history;
  for (auto _ : state) {
    history.table.table()->toggleSort(column);
    history.draw();
  }
}

void plainSort(benchmark::State& state, int column, int role) {
  Plain plain;
  plainSortRounds(state, plain, column, role);
}

void BM_HistorySortText(benchmark::State& state) { historySort(state, QStringLiteral("customer")); }
void BM_PlainSortText(benchmark::State& state) { plainSort(state, 5, Qt::DisplayRole); }
void BM_HistorySortAmount(benchmark::State& state) { historySort(state, QStringLiteral("total")); }
void BM_PlainSortAmount(benchmark::State& state) { plainSort(state, 14, Qt::UserRole); }

// As the page does it: the rows prepared once per invoice, then each keystroke filters them.
void BM_HistoryNumberKeystroke(benchmark::State& state) {
  History history;
  SalesHistoryIndex index;
  SalesHistoryState current = stateWith({});
  index.update(current.invoices);
  typeBackAndForth(state, QStringLiteral("R1"), QStringLiteral("R12"), [&](const QString& text) {
    current.filters.documentNumber = text;
    index.update(current.invoices);
    const std::vector<int> shown = index.matching(current.filters, current.currentUserId);
    SalesHistoryTableInputs in;
    in.columns = SalesHistoryColumns::documents();
    in.rows.reserve(static_cast<qsizetype>(shown.size()));
    double total = 0;
    for (int i : shown) {
      in.rows.append(index.row(i));
      total += index.total(i);
    }
    in.fillColumnId = QStringLiteral("customer");
    in.emptyText = QStringLiteral("none");
    history.table.setInputs(std::move(in));
    benchmark::DoNotOptimize(total);
    history.draw();
  });
}

void BM_PlainNumberKeystroke(benchmark::State& state) {
  Plain plain;
  plainKeystrokeRounds(state, plain, QStringLiteral("R1"), QStringLiteral("R12"));
}

// Each round the rows of `view` moved on by one viewport and drawn into `canvas`.
void scrollRounds(benchmark::State& state, QAbstractItemView* view, QImage& canvas) {
  QScrollBar* bar = view->verticalScrollBar();
  for (auto _ : state) {
    scrollOn(bar, bar->pageStep());
    drawViewport(view->viewport(), canvas);
  }
}

void BM_HistoryScroll(benchmark::State& state) {
  History history;
  scrollRounds(state, history.table.table()->view(), history.canvas);
}

void BM_PlainScroll(benchmark::State& state) {
  Plain plain;
  scrollRounds(state, &plain.view, plain.canvas);
}

}  // namespace

BENCHMARK(BM_HistorySortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySortAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortAmount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryNumberKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNumberKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScroll)->Unit(benchmark::kMillisecond);

ORVO_OFFSCREEN_BENCHMARK_MAIN()
