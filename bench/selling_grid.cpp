// The selling screens' product grid, classic and modern style (goals: a category of 5,000 products scrolls
// without building 5,000 tiles; a keystroke of search over 20,000 products updates the grid within a frame,
// 16 ms).
//
//  - BM_GridScroll5000: the painted grid holding 5,000 products, scrolled by one row and its viewport drawn
//    again, per iteration; floor: Qt's own model/view grid (QListView in icon mode, uniform item sizes,
//    over a QStringListModel of the same names) scrolled and drawn the same way.
//  - BM_GridKeystroke20k: one keystroke as the screen handles it: the prepared search index of the 20,000
//    products finds the matches, the grid takes the positions and its viewport is drawn; floor: the same
//    matches through the plain search rule alone (no grid), which the screen never runs.
//  - BM_ModernGridScroll5000 and BM_ModernGridKeystroke20k: the same two measures for the modern screen's
//    grid (six columns from the settings, rounded cards of width + 62); the same floors apply.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <memory>
#include <vector>

#include "offscreen_benchmark_main.h"
#include "view_benchmark.h"
#include "core/models/product.h"
#include "core/search/product_search_index.h"
#include "core/search/product_search_mode.h"
#include "features/pos/widgets/pos_product_grid.h"

namespace {

using namespace orvo;
using namespace orvo::bench;

std::shared_ptr<const std::vector<Product>> makeProducts(int count) {
  auto out = std::make_shared<std::vector<Product>>();
  out->reserve(count);
  for (int n = 1; n <= count; ++n) {
    Product p;
    p.id = QString::number(n);
    p.name = QStringLiteral("Product %1").arg(n);
    p.nameAr = QStringLiteral("منتج %1").arg(n);
    p.productNo = QStringLiteral("P-%1").arg(n);
    p.barcode = QStringLiteral("628%1").arg(n, 10, 10, QLatin1Char('0'));
    p.price = 1 + n % 97;
    out->push_back(std::move(p));
  }
  return out;
}

// How each selling screen sizes its grid: the classic one's tiles 108 wide, the modern one's six columns
// of rounded cards; `rowGap` lies between two rows.
struct GridStyle {
  QSize size;
  bool modern;
  int rowGap;
};
constexpr GridStyle kClassic{QSize(980, 720), false, 2};
constexpr GridStyle kModern{QSize(880, 620), true, 10};

void styleGrid(PosProductGrid& grid, const GridStyle& style) {
  grid.resize(style.size);
  if (style.modern) {
    grid.setModernColumns(6, false);
  } else {
    grid.setTileWidth(108);
  }
}

// The grid holding 5,000 products, scrolled by one row per round and its viewport drawn.
void gridScroll5000(benchmark::State& state, const GridStyle& style) {
  PosProductGrid grid;
  styleGrid(grid, style);
  grid.setProducts(makeProducts(5000));
  QImage canvas(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = grid.verticalScrollBar();
  const int step = qRound(grid.rowHeight() + style.rowGap);
  int painted = 0;
  for (auto _ : state) {
    scrollOn(bar, step);
    drawViewport(grid.viewport(), canvas);
    painted = grid.lastPaintedCells();
  }
  state.counters["cellsPainted"] = painted;
  state.counters["cells"] = grid.cellCount();
}

void BM_GridScroll5000(benchmark::State& state) { gridScroll5000(state, kClassic); }
void BM_ModernGridScroll5000(benchmark::State& state) { gridScroll5000(state, kModern); }

void BM_FloorQListViewScroll5000(benchmark::State& state) {
  const auto products = makeProducts(5000);
  QStringList names;
  for (const Product& p : *products) names << p.name;
  QStringListModel model(names);
  QListView view;
  view.setViewMode(QListView::IconMode);
  view.setUniformItemSizes(true);
  view.setGridSize(QSize(110, 150));
  view.setResizeMode(QListView::Adjust);
  view.setModel(&model);
  view.resize(980, 720);
  view.doItemsLayout();
  QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = view.verticalScrollBar();
  for (auto _ : state) {
    scrollOn(bar, 150);
    drawViewport(view.viewport(), canvas);
  }
}

const QString kQueries[] = {QStringLiteral("p"), QStringLiteral("duct 4"), QStringLiteral("منتج 123"),
                            QStringLiteral("4999"), QStringLiteral("6280000049")};

// One keystroke (the query `state.range(0)`) over 20,000 products: the index's matches shown in the grid
// and its viewport drawn.
void gridKeystroke20k(benchmark::State& state, const GridStyle& style) {
  const auto products = makeProducts(20000);
  const ProductSearchIndex index = ProductSearchIndex::ofProducts(*products);
  PosProductGrid grid;
  styleGrid(grid, style);
  grid.setProducts(products);
  QImage canvas(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const QString& query = kQueries[state.range(0)];
  for (auto _ : state) {
    grid.setShown(index.matching(query, ProductSearchMode::wildcard));
    drawViewport(grid.viewport(), canvas);
  }
  state.counters["shown"] = grid.productCount();
  state.SetLabel(query.toStdString());
}

void BM_GridKeystroke20k(benchmark::State& state) { gridKeystroke20k(state, kClassic); }
void BM_ModernGridKeystroke20k(benchmark::State& state) { gridKeystroke20k(state, kModern); }

void BM_FloorPlainRule20k(benchmark::State& state) {
  const auto products = makeProducts(20000);
  std::vector<ProductSearchRecord> records;
  for (const Product& p : *products) records.push_back(ProductSearchRecord::of(p));
  const QString& query = kQueries[state.range(0)];
  for (auto _ : state) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (matchesProductSearch(records[i], ProductSearchMode::wildcard, query)) found.push_back(i);
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.SetLabel(query.toStdString());
}

BENCHMARK(BM_GridScroll5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModernGridScroll5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorQListViewScroll5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridKeystroke20k)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModernGridKeystroke20k)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorPlainRule20k)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
