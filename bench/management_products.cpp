// The back office's product list over 20,000 generated products (goals: a search keystroke and a group
// switch within a frame, 16 ms).
//
//  - BM_ProductsListOpen: the product rows handed to the table and the first viewport drawn, as the
//    products page does when its list arrives.
//  - BM_ProductsSearchKeystroke: one keystroke of the wildcard search ("4" then "42", and back) over every
//    product, the rows handed over and the viewport drawn.
//  - BM_ProductsGroupSwitch: another group chosen (one of 40), the rows handed over and drawn.
// The floor of opening the page (reading the scope's products from the catalogue cache) is measured by
// bench_catalogue_cache.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "core/models/mgmt_product.h"
#include "core/search/product_search_mode.h"
#include "features/management/widgets/products/product_table_source.h"
#include "features/management/widgets/shared/management_table.h"

namespace {

using namespace orvo;

constexpr int kProducts = 20000;

const QList<MgmtProduct>& products() {
  static const QList<MgmtProduct> list = [] {
    QList<MgmtProduct> out;
    out.reserve(kProducts);
    for (int n = 0; n < kProducts; ++n) {
      const int scrambled = (n * 7919) % kProducts;
      MgmtProduct p;
      p.code = n + 1;
      p.name = QStringLiteral("%1 product %2").arg(QChar(u'A' + scrambled % 26)).arg(scrambled);
      p.group = QStringLiteral("Group %1").arg(scrambled % 40);
      p.barcode = QStringLiteral("628%1").arg(scrambled, 10, 10, QLatin1Char('0'));
      p.salePrice = 1 + scrambled % 977;
      p.salePriceExTax = p.salePrice / 1.15;
      p.taxes = QStringLiteral("15%");
      p.createdAt = QDateTime(QDate(2026, 1 + scrambled % 12, 1 + scrambled % 28), QTime(scrambled % 24, 0));
      p.updatedAt = p.createdAt;
      out.append(p);
    }
    return out;
  }();
  return list;
}

QList<MgmtProduct> listed(const QString& group, const QString& query) {
  QList<MgmtProduct> out;
  for (const MgmtProduct& p : products()) {
    if (!group.isEmpty() && p.group != group) continue;
    if (!matchesProductSearch(QString::number(p.code), ProductSearchMode::wildcard, p.name, query, {}, p.barcode, p.group)) {
      continue;
    }
    out.append(p);
  }
  return out;
}

struct Page {
  ManagementTable table;
  QImage canvas{1200, 700, QImage::Format_ARGB32_Premultiplied};
  Page() {
    table.resize(1200, 700);
    table.setColumns(productTableColumns());
    table.setFillColumn(QStringLiteral("name"));
  }
  void show(QList<MgmtProduct> rows) {
    table.setSource(std::make_shared<ProductTableSource>(std::move(rows), QHash<QString, QString>(), QStringLiteral("All")));
    QPainter painter(&canvas);
    table.view()->viewport()->render(&painter);
  }
};

void BM_ProductsListOpen(benchmark::State& state) {
  (void)products();
  for (auto _ : state) {
    Page page;
    page.show(products());
  }
}

void BM_ProductsSearchKeystroke(benchmark::State& state) {
  Page page;
  page.show(products());
  const QStringList steps{QStringLiteral("4"), QStringLiteral("42"), QStringLiteral("4"), QString()};
  int i = 0;
  for (auto _ : state) page.show(listed({}, steps[i++ % steps.size()]));
}

void BM_ProductsGroupSwitch(benchmark::State& state) {
  Page page;
  page.show(products());
  int i = 0;
  for (auto _ : state) page.show(listed(QStringLiteral("Group %1").arg(i++ % 40), {}));
}

BENCHMARK(BM_ProductsListOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsGroupSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
