// The back office's table engine over 10,000 rows of eight columns (goal: each case within 2x of a bare
// QTableView over a plain model of the same texts).
//
//  - BM_TableLoadAndPaint / BM_PlainLoadAndPaint: rows handed to the table, the model set and the first
//    viewport drawn. The engine takes the texts as its row source; the floor copies them into a plain
//    QAbstractTableModel under a bare QTableView.
//  - BM_TableSortNumber / BM_PlainSortNumber: the amount column sorted (direction flipped each round) and
//    the viewport drawn. The engine compares keys prepared once per column; the floor is
//    QSortFilterProxyModel sorting on a numeric role.
//  - BM_TableSortText / BM_PlainSortText: the same on the name column (lower-cased text / the proxy's
//    case-insensitive string sort).
//  - BM_TableFilterKeystroke / BM_PlainFilterKeystroke: one keystroke of the search ("4" then "42", and
//    back), matched against every column, and the viewport drawn; the floor is the proxy's fixed-string
//    filter over all columns.
//  - BM_TableFirstFilterKeystroke: the first keystroke ("4") on a table with a search box (its search texts
//    made ahead) just given its rows and drawn, against BM_TableFilterKeystroke, a later keystroke (goal:
//    within a frame, 16 ms). The hand-over with the search texts made is BM_SearchableTableLoadAndPaint.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QTableView>

#include <memory>
#include <vector>

#include "offscreen_benchmark_main.h"
#include "view_benchmark.h"
#include "features/management/widgets/shared/management_table.h"

namespace {

using namespace orvo;
using namespace orvo::bench;

constexpr int kRows = 10000;
const QStringList kFields{"code", "name", "group", "amount", "quantity", "date", "customer", "note"};

const std::vector<QStringList>& texts() {
  static const std::vector<QStringList> rows = [] {
    std::vector<QStringList> out;
    out.reserve(kRows);
    for (int n = 0; n < kRows; ++n) {
      const int scrambled = (n * 7919) % kRows;
      out.push_back({QStringLiteral("P-%1").arg(scrambled, 5, 10, QLatin1Char('0')),
                     QStringLiteral("%1 product %2").arg(QChar(u'A' + scrambled % 26)).arg(scrambled),
                     QStringLiteral("Group %1").arg(scrambled % 40),
                     QStringLiteral("%1.%2").arg(1 + scrambled % 977).arg(scrambled % 100, 2, 10, QLatin1Char('0')),
                     QString::number(scrambled % 50),
                     QStringLiteral("2026-%1-%2").arg(1 + scrambled % 12, 2, 10, QLatin1Char('0')).arg(1 + scrambled % 28, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Customer %1").arg(scrambled % 300),
                     scrambled % 5 == 0 ? QString() : QStringLiteral("note %1").arg(scrambled % 17)});
    }
    return out;
  }();
  return rows;
}

QList<ManagementTableColumn> columns() {
  QList<ManagementTableColumn> out;
  for (const QString& field : kFields) out.append({.id = field, .label = field, .width = 130});
  return out;
}

std::shared_ptr<ManagementTextRows> engineRows() {
  auto rows = std::make_shared<ManagementTextRows>(kFields);
  rows->reserve(kRows);
  for (int n = 0; n < kRows; ++n) rows->append(QString::number(n), texts()[n]);
  return rows;
}

class PlainModel : public QAbstractTableModel {
public:
  explicit PlainModel(std::vector<QStringList> rows) : rows_(std::move(rows)) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(kFields.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) return rows_[index.row()].value(index.column());
    if (role == Qt::UserRole) return rows_[index.row()].value(index.column()).toDouble();
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return kFields.value(section);
    return {};
  }

private:
  std::vector<QStringList> rows_;
};

struct Engine {
  ManagementTable table;
  QImage canvas;
  Engine() {
    table.resize(1200, 700);
    table.setSearchTextsAhead(true);
    table.setColumns(columns());
    table.setSource(engineRows());
    table.show();
    canvas = firstFrame(table.view()->viewport());
  }
  void draw() { drawViewport(table.view()->viewport(), canvas); }
};

// The floor: the same texts in Qt's table, its filter matching every column.
struct Plain : PlainTable<PlainModel> {
  Plain() : PlainTable(-1, texts()) {}
};

// A fresh table with every row, its first view drawn; `searchTextsAhead` makes the search texts with the rows.
void loadAndPaint(benchmark::State& state, bool searchTextsAhead) {
  (void)texts();
  for (auto _ : state) {
    ManagementTable table;
    table.resize(1200, 700);
    table.setSearchTextsAhead(searchTextsAhead);
    table.setColumns(columns());
    table.setSource(engineRows());
    table.show();
    QImage canvas = firstFrame(table.view()->viewport());
    benchmark::DoNotOptimize(canvas.bits());
  }
}

void BM_TableLoadAndPaint(benchmark::State& state) { loadAndPaint(state, false); }

void BM_SearchableTableLoadAndPaint(benchmark::State& state) { loadAndPaint(state, true); }

void BM_PlainLoadAndPaint(benchmark::State& state) {
  (void)texts();
  for (auto _ : state) {
    PlainModel model(texts());
    QTableView view;
    showPlainView(view, &model);
    QImage canvas = firstFrame(view.viewport());
    benchmark::DoNotOptimize(canvas.bits());
  }
}

void engineSort(benchmark::State& state, const QString& column) {
  Engine engine;
  for (auto _ : state) {
    engine.table.toggleSort(column);
    engine.draw();
  }
}

void plainSort(benchmark::State& state, int column, int role) {
  Plain plain;
  plainSortRounds(state, plain, column, role);
}

void BM_TableSortNumber(benchmark::State& state) { engineSort(state, QStringLiteral("amount")); }
void BM_PlainSortNumber(benchmark::State& state) { plainSort(state, 3, Qt::UserRole); }
void BM_TableSortText(benchmark::State& state) { engineSort(state, QStringLiteral("name")); }
void BM_PlainSortText(benchmark::State& state) { plainSort(state, 1, Qt::DisplayRole); }

void BM_TableFilterKeystroke(benchmark::State& state) {
  Engine engine;
  typeBackAndForth(state, QStringLiteral("4"), QStringLiteral("42"), [&engine](const QString& text) {
    engine.table.setTextFilter(text);
    engine.draw();
  });
}

void BM_TableFirstFilterKeystroke(benchmark::State& state) {
  (void)texts();
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    state.ResumeTiming();
    engine->table.setTextFilter(QStringLiteral("4"));
    engine->draw();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

void BM_PlainFilterKeystroke(benchmark::State& state) {
  Plain plain;
  plainKeystrokeRounds(state, plain, QStringLiteral("4"), QStringLiteral("42"));
}

BENCHMARK(BM_TableLoadAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchableTableLoadAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoadAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFirstFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
