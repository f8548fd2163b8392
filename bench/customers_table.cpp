// The customers section's table over 10,000 customers (goal: a keystroke within 16 ms; floor: a
// QSortFilterProxyModel over the same rows under a bare QTableView).
//
//  - BM_CustomersKeystroke / BM_PlainKeystroke: one keystroke of the name search ("a" then "ab", and
//    back) and the viewport drawn; the floor is the proxy's fixed-string filter on the name column.
//  - BM_CustomersHeaderTap / BM_PlainHeaderTap: the name column sorted (direction flipped each round) and
//    the viewport drawn.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>

#include <memory>

#include "offscreen_benchmark_main.h"
#include "scrambled_customers.h"
#include "view_benchmark.h"
#include "features/management/widgets/admin/customers_section.h"
#include "features/management/widgets/shared/management_table.h"

namespace {

using namespace orvo;
using namespace orvo::bench;

constexpr int kCustomers = 10000;

const QList<MgmtCustomer>& customers() {
  static const QList<MgmtCustomer> list =
      scrambledCustomers(kCustomers, [](MgmtCustomer& c, int) { c.country = QStringLiteral("SA"); });
  return list;
}

struct Section {
  ManagementTable table;
  std::shared_ptr<const QList<MgmtCustomer>> list = std::make_shared<const QList<MgmtCustomer>>(customers());
  QImage canvas;
  Section() {
    table.resize(1200, 700);
    table.setColumns(customerTableColumns());
    table.setFillColumn(QStringLiteral("name"));
    table.setSource(makeCustomerRows(*list));
    table.show();
    canvas = firstFrame(table.view()->viewport());
  }
  void draw() { drawViewport(table.view()->viewport(), canvas); }
};

class PlainModel : public QAbstractTableModel {
public:
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kCustomers; }
  PlainModel() {
    for (const ManagementTableColumn& column : customerTableColumns()) ids_ << column.id;
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 10; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return customerCellValue(customers()[index.row()], ids_[index.column()]);
  }

private:
  QStringList ids_;
};

// The floor: the same cells in Qt's table, its filter on the name column.
struct Plain : PlainTable<PlainModel> {
  Plain() : PlainTable(1) {}
};

void BM_CustomersKeystroke(benchmark::State& state) {
  Section section;
  typeBackAndForth(state, QStringLiteral("a"), QStringLiteral("ab"), [&section](const QString& text) {
    section.table.setRowFilter(customerSearchFilter(section.list, QStringLiteral("Name"), text));
    section.draw();
  });
}

void BM_PlainKeystroke(benchmark::State& state) {
  Plain plain;
  plainKeystrokeRounds(state, plain, QStringLiteral("a"), QStringLiteral("ab"));
}

void BM_CustomersHeaderTap(benchmark::State& state) {
  Section section;
  for (auto _ : state) {
    section.table.toggleSort(QStringLiteral("name"));
    section.draw();
  }
}

void BM_PlainHeaderTap(benchmark::State& state) {
  Plain plain;
  plainSortRounds(state, plain, 1, Qt::DisplayRole);
}

BENCHMARK(BM_CustomersKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersHeaderTap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHeaderTap)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
