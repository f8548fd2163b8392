// One keystroke of product search over 50,000 products in each mode (goal: 2 ms): the prepared scan the
// screens use, against the plain rule applied to every product, which gives the same products in the
// same order.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <vector>

#include "core/models/product.h"
#include "core/search/product_search_index.h"
#include "core/search/product_search_mode.h"

namespace {

using namespace orvo;

constexpr int kProducts = 50000;

// Product n: "Product n" / "منتج n", number "P-n", a barcode and one packaging barcode.
const std::vector<Product>& products() {
  static const std::vector<Product> list = [] {
    std::vector<Product> out;
    out.reserve(kProducts);
    for (int n = 1; n <= kProducts; ++n) {
      Product p;
      p.id = QString::number(n);
      p.name = QStringLiteral("Product %1").arg(n);
      p.nameEn = p.name;
      p.nameAr = QStringLiteral("منتج %1").arg(n);
      p.productNo = QStringLiteral("P-%1").arg(n);
      p.barcode = QStringLiteral("628%1").arg(n, 10, 10, QLatin1Char('0'));
      ProductPackaging carton;
      carton.id = n;
      carton.barcode = QStringLiteral("629%1").arg(n, 10, 10, QLatin1Char('0'));
      p.packagings = {carton};
      out.push_back(std::move(p));
    }
    return out;
  }();
  return list;
}

const ProductSearchIndex& index() {
  static const ProductSearchIndex prepared = ProductSearchIndex::ofProducts(products());
  return prepared;
}

const std::vector<ProductSearchRecord>& records() {
  static const std::vector<ProductSearchRecord> list = [] {
    std::vector<ProductSearchRecord> out;
    for (const Product& p : products()) out.push_back(ProductSearchRecord::of(p));
    return out;
  }();
  return list;
}

// Queries a cashier types: a first letter (most products match), part of a name, an Arabic name, a
// number typed out, a barcode nearly whole.
const QString kQueries[] = {QStringLiteral("p"), QStringLiteral("duct 4"), QStringLiteral("منتج 123"),
                            QStringLiteral("4999"), QStringLiteral("6280000049")};

ProductSearchMode modeOf(const benchmark::State& state) { return static_cast<ProductSearchMode>(state.range(0)); }
const QString& queryOf(const benchmark::State& state) { return kQueries[state.range(1)]; }

void BM_Keystroke50k(benchmark::State& state) {
  const ProductSearchIndex& prepared = index();
  for (auto _ : state) {
    const std::vector<std::size_t> found = prepared.matching(queryOf(state), modeOf(state));
    benchmark::DoNotOptimize(found.data());
  }
  state.SetLabel((productSearchModeName(modeOf(state)) + QLatin1Char(' ') + queryOf(state)).toStdString());
}

void BM_PlainRule50k(benchmark::State& state) {
  const std::vector<ProductSearchRecord>& list = records();
  for (auto _ : state) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (matchesProductSearch(list[i], modeOf(state), queryOf(state))) found.push_back(i);
    }
    benchmark::DoNotOptimize(found.data());
  }
  state.SetLabel((productSearchModeName(modeOf(state)) + QLatin1Char(' ') + queryOf(state)).toStdString());
}

void modesAndQueries(benchmark::internal::Benchmark* benchmark) {
  for (int mode = 0; mode < 3; ++mode) {
    for (int query = 0; query < static_cast<int>(std::size(kQueries)); ++query) benchmark->Args({mode, query});
  }
}

BENCHMARK(BM_Keystroke50k)->Apply(modesAndQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRule50k)->Apply(modesAndQueries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The same products in the same order, whichever way they are searched.
  for (int mode = 0; mode < 3; ++mode) {
    for (const QString& query : kQueries) {
      std::vector<std::size_t> plain;
      for (std::size_t i = 0; i < records().size(); ++i) {
        if (matchesProductSearch(records()[i], static_cast<ProductSearchMode>(mode), query)) plain.push_back(i);
      }
      if (plain != index().matching(query, static_cast<ProductSearchMode>(mode))) return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
