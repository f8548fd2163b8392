// The back office's product list over 20,000 generated products (goals: a search keystroke and a group
// switch within a frame, 16 ms).
//
//  - BM_ProductsListOpen: the product rows handed to the table and the first viewport drawn, while a worker
//    makes the list's search index, as the products page does when its list arrives.
//  - BM_ProductsSearchKeystroke: one keystroke of the wildcard search ("4" then "42", and back) over every
//    product, the rows handed over and the viewport drawn.
//  - BM_ProductsFirstSearchKeystroke: the first keystroke ("4") on a page whose list has just arrived and
//    been drawn (its arrival is measured in BM_ProductsListOpen), against BM_ProductsSearchKeystroke, a
//    later one (goal: within a frame, 16 ms).
//  - BM_ProductsGroupSwitch: another group chosen (one of 40), the rows handed over and drawn.
//  - BM_ProductsPageOpenFromCache: opening the page online: the scope's products read from a catalogue
//    cache of 20,000 products, made into back-office records under their group names, handed to the table
//    and the first viewport drawn; against the floor BM_CacheGetProductsFloor, the same cache's
//    getProducts of the scope (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <memory>

#include "offscreen_benchmark_main.h"
#include "core/database/pos_catalog_database.h"
#include "core/models/mgmt_product.h"
#include "core/repositories/pos_catalog_repository.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "core/search/product_search_index.h"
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

// As the products page lists them: the positions the search finds (its index kept from keystroke to
// keystroke), narrowed to the group.
std::vector<int> listed(const QString& group, const QString& query, std::shared_ptr<const ProductSearchIndex>& index) {
  std::vector<int> out;
  for (const int at : searchedProductRows(products(), query, ProductSearchMode::wildcard, index)) {
    if (!group.isEmpty() && products().at(at).group != group) continue;
    out.push_back(at);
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
  void show(QList<MgmtProduct> all) {
    table.setSource(std::make_shared<ProductTableSource>(std::move(all), QHash<QString, QString>(), QStringLiteral("All")));
    draw();
  }
  void show(std::vector<int> rows) {
    table.setSource(std::make_shared<ProductTableSource>(products(), std::move(rows), QHash<QString, QString>(),
                                                         QStringLiteral("All")));
    draw();
  }
  void draw() {
    QPainter painter(&canvas);
    table.view()->viewport()->render(&painter);
  }
};

void BM_ProductsListOpen(benchmark::State& state) {
  (void)products();
  for (auto _ : state) {
    Page page;
    const PendingProductSearchIndex pending = productSearchIndexAside(products());
    page.show(products());
    state.PauseTiming();
    pending.wait();  // made on a worker thread meanwhile; not the page's time
    state.ResumeTiming();
  }
}

void BM_ProductsSearchKeystroke(benchmark::State& state) {
  Page page;
  page.show(products());
  const QStringList steps{QStringLiteral("4"), QStringLiteral("42"), QStringLiteral("4"), QString()};
  std::shared_ptr<const ProductSearchIndex> index;
  (void)listed({}, steps[0], index);  // the index is made on the page's first search
  int i = 0;
  for (auto _ : state) page.show(listed({}, steps[i++ % steps.size()], index));
}

void BM_ProductsFirstSearchKeystroke(benchmark::State& state) {
  (void)products();
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<Page>();
    page->show(products());
    // The page has a worker make the list's search index when the list arrives; it is made before a
    // cashier's first keystroke.
    std::shared_ptr<const ProductSearchIndex> index = productSearchIndexAside(products()).get();
    state.ResumeTiming();
    page->show(listed({}, QStringLiteral("4"), index));
    state.PauseTiming();
    page.reset();
    index.reset();
    state.ResumeTiming();
  }
}

void BM_ProductsGroupSwitch(benchmark::State& state) {
  Page page;
  page.show(products());
  std::shared_ptr<const ProductSearchIndex> index;
  int i = 0;
  for (auto _ : state) page.show(listed(QStringLiteral("Group %1").arg(i++ % 40), {}, index));
}

const CatalogScope kScope{QStringLiteral("1"), QStringLiteral("1")};

// A catalogue cache holding 40 categories and 20,000 products spread over them.
struct FilledCache {
  FilledCache()
      : database(std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; })),
        repo(std::make_shared<PosCatalogRepository>(database)) {
    for (int g = 0; g < 40; ++g) {
      PosCategory category;
      category.id = QString::number(g + 1);
      category.name = QStringLiteral("Group %1").arg(g);
      category.isActive = true;
      QCoro::waitFor(repo->upsertCategory(kScope, category));
    }
    std::vector<Product> rows;
    rows.reserve(kProducts);
    for (const MgmtProduct& m : products()) {
      Product p;
      p.id = QString::number(m.code);
      p.name = m.name;
      p.nameEn = m.name;
      p.price = m.salePrice;
      p.priceExclVat = m.salePriceExTax;
      p.vatRate = 15;
      p.barcode = m.barcode;
      p.categoryId = QString::number(m.group.mid(6).toInt() + 1);
      p.unit = QStringLiteral("pc");
      rows.push_back(std::move(p));
    }
    QCoro::waitFor(repo->upsertProducts(kScope, std::move(rows)));
  }
  QTemporaryDir folder;
  std::shared_ptr<PosCatalogDatabase> database;
  std::shared_ptr<PosCatalogRepository> repo;
};

FilledCache& filledCache() {
  static FilledCache* shared = new FilledCache();
  return *shared;
}

void BM_ProductsPageOpenFromCache(benchmark::State& state) {
  FilledCache& cache = filledCache();
  for (auto _ : state) {
    Page page;
    QList<MgmtProduct> list = QCoro::waitFor(loadMgmtProductsFromCatalog(cache.repo, kScope));
    if (list.size() != kProducts) state.SkipWithError("not every product was listed");
    page.show(std::move(list));
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

// The floor: the cache's own read of the scope's products.
void BM_CacheGetProductsFloor(benchmark::State& state) {
  FilledCache& cache = filledCache();
  for (auto _ : state) {
    std::vector<Product> rows = QCoro::waitFor(cache.repo->getProducts(kScope));
    if (rows.size() != kProducts) state.SkipWithError("not every product was read");
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(BM_ProductsListOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsPageOpenFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheGetProductsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProductsSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsFirstSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductsGroupSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
