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
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <memory>

#include "offscreen_benchmark_main.h"
#include "features/management/widgets/admin/customers_section.h"
#include "features/management/widgets/shared/management_table.h"

namespace {

using namespace orvo;

constexpr int kCustomers = 10000;

const QList<MgmtCustomer>& customers() {
  static const QList<MgmtCustomer> list = [] {
    QList<MgmtCustomer> out;
    out.reserve(kCustomers);
    for (int n = 0; n < kCustomers; ++n) {
      const int scrambled = (n * 7919) % kCustomers;
      MgmtCustomer c;
      c.id = QString::number(n + 1);
      c.code = QStringLiteral("C-%1").arg(scrambled, 5, 10, QLatin1Char('0'));
      c.name = QStringLiteral("%1%2 customer %3").arg(QChar(u'A' + scrambled % 26)).arg(QChar(u'a' + scrambled % 7)).arg(scrambled);
      c.phone = QStringLiteral("05%1").arg(scrambled, 8, 10, QLatin1Char('0'));
      c.email = scrambled % 3 == 0 ? QString() : QStringLiteral("c%1@example.test").arg(scrambled);
      c.country = QStringLiteral("SA");
      out.push_back(c);
    }
    return out;
  }();
  return list;
}

void draw(QWidget* viewport, QImage& canvas) {
  QPainter painter(&canvas);
  viewport->render(&painter);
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
    canvas = QImage(table.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    draw(table.view()->viewport(), canvas);
  }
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

struct Plain {
  PlainModel model;
  QSortFilterProxyModel proxy;
  QTableView view;
  QImage canvas;
  Plain() {
    proxy.setSourceModel(&model);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterKeyColumn(1);
    view.resize(1200, 700);
    view.setModel(&proxy);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(29);
    view.show();
    canvas = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    draw(view.viewport(), canvas);
  }
};

void BM_CustomersKeystroke(benchmark::State& state) {
  Section section;
  bool longer = false;
  for (auto _ : state) {
    section.table.setRowFilter(
        customerSearchFilter(section.list, QStringLiteral("Name"), longer ? QStringLiteral("ab") : QStringLiteral("a")));
    longer = !longer;
    draw(section.table.view()->viewport(), section.canvas);
  }
}

void BM_PlainKeystroke(benchmark::State& state) {
  Plain plain;
  bool longer = false;
  for (auto _ : state) {
    plain.proxy.setFilterFixedString(longer ? QStringLiteral("ab") : QStringLiteral("a"));
    longer = !longer;
    draw(plain.view.viewport(), plain.canvas);
  }
}

void BM_CustomersHeaderTap(benchmark::State& state) {
  Section section;
  for (auto _ : state) {
    section.table.toggleSort(QStringLiteral("name"));
    draw(section.table.view()->viewport(), section.canvas);
  }
}

void BM_PlainHeaderTap(benchmark::State& state) {
  Plain plain;
  Qt::SortOrder order = Qt::AscendingOrder;
  for (auto _ : state) {
    plain.proxy.sort(1, order);
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    draw(plain.view.viewport(), plain.canvas);
  }
}

BENCHMARK(BM_CustomersKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersHeaderTap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHeaderTap)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
