// Reading the product list: 20,000 products arrive as JSON:API pages of 100 (with their add-on groups and
// categories included), are decoded from text and become sellable products, as a catalogue sync does.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "backend/data/catalogue_generator.h"
#include "backend/data/catalogue_json_api.h"
#include "core/mappers/pos_product_mapper.h"
#include "core/services/products_page.h"
#include "platform/net/http_response.h"

namespace {

constexpr int kProducts = 20000;
constexpr int kPerPage = 100;

orvo::backend::Json demoAddonGroups() {
  using orvo::backend::Json;
  return Json::array(
      {{{"id", 1},
        {"name", "إضافات"},
        {"name_en", "Extras"},
        {"selection_type", "Multiple Choice"},
        {"is_active", true},
        {"options", {{{"id", 11}, {"name", "جبنة"}, {"name_en", "Cheese"}, {"price", 3}}}}},
       {{"id", 2},
        {"name", "نوع الخبز"},
        {"name_en", "Bread"},
        {"selection_type", "Single Choice"},
        {"is_required", true},
        {"is_active", true},
        {"options", {{{"id", 21}, {"name", "صاج"}, {"price", 0}}, {{"id", 22}, {"name", "صامولي"}, {"price", 0}}}}}});
}

orvo::backend::Json demoCategories() {
  orvo::backend::Json categories = orvo::backend::Json::array();
  for (int id = 1; id <= 5; ++id) {
    categories.push_back({{"id", id}, {"name", "Category " + std::to_string(id)}, {"is_active", true}});
  }
  return categories;
}

// The answer bodies of every page, as the back end sends them.
const std::vector<QByteArray>& pageBodies() {
  static const std::vector<QByteArray> bodies = [] {
    using namespace orvo::backend;
    const Json products = generateCatalogue(kProducts);
    const Json groups = demoAddonGroups();
    const Json categories = demoCategories();
    std::vector<const Json*> all;
    for (const Json& product : products) all.push_back(&product);
    std::vector<QByteArray> out;
    const PageWindow first = PageWindow::of(all.size(), 1, kPerPage);
    for (qint64 page = 1; page <= first.lastPage; ++page) {
      const PageWindow window = PageWindow::of(all.size(), page, kPerPage);
      const std::string text = productListPage(all, window, groups, categories, std::nullopt).dump();
      out.emplace_back(text.data(), static_cast<qsizetype>(text.size()));
    }
    return out;
  }();
  return bodies;
}

std::size_t mapProducts(const orvo::ProductsPage& page) {
  std::size_t valid = 0;
  for (const orvo::Json& record : page.data) {
    const orvo::Product product = orvo::PosProductMapper::fromApiJson(record, {}, &page.included);
    if (orvo::PosProductMapper::isValidProduct(product)) ++valid;
  }
  return valid;
}

std::size_t mapPage(orvo::Json body) { return mapProducts(orvo::ProductsPage::fromJson(std::move(body))); }

// Decoding the bodies and mapping their products.
void BM_DecodeAndMap20kProducts(benchmark::State& state) {
  const std::vector<QByteArray>& bodies = pageBodies();
  const QString contentType = QStringLiteral("application/json");
  for (auto _ : state) {
    std::size_t mapped = 0;
    for (const QByteArray& body : bodies) mapped += mapPage(orvo::net::HttpResponse::decodeBody(body, contentType));
    if (mapped != kProducts) state.SkipWithError("not every product was mapped");
    benchmark::DoNotOptimize(mapped);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_DecodeAndMap20kProducts)->Unit(benchmark::kMillisecond);

// Mapping alone, from pages already decoded.
void BM_Map20kProducts(benchmark::State& state) {
  std::vector<orvo::ProductsPage> pages;
  for (const QByteArray& body : pageBodies()) {
    pages.push_back(
        orvo::ProductsPage::fromJson(orvo::net::HttpResponse::decodeBody(body, QStringLiteral("application/json"))));
  }
  for (auto _ : state) {
    std::size_t mapped = 0;
    for (const orvo::ProductsPage& page : pages) mapped += mapProducts(page);
    if (mapped != kProducts) state.SkipWithError("not every product was mapped");
    benchmark::DoNotOptimize(mapped);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_Map20kProducts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
