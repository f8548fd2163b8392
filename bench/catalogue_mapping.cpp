// Reading the product list: 20,000 products arrive as JSON:API pages of 100 (with their add-on groups and
// categories included), are decoded from text and become sellable products, as a catalogue sync does.
// The floor beside it: a plain (unordered) parse of the same bytes with the bare library.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <chrono>
#include <string>
#include <vector>

#include "backend/data/catalogue_generator.h"
#include "backend/data/catalogue_json_api.h"
#include "core/mappers/included_resources.h"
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

// As the products client maps a page: the included resources indexed once, each record read in place.
std::size_t mapProducts(const orvo::ProductsPage& page) {
  std::size_t valid = 0;
  const orvo::IncludedResources included(&page.included);
  for (const orvo::Json& record : page.data) {
    const orvo::Product product = orvo::PosProductMapper::fromApiJson(record, {}, included);
    if (orvo::PosProductMapper::isValidProduct(product)) ++valid;
  }
  return valid;
}

std::size_t mapPage(orvo::Json body) { return mapProducts(orvo::ProductsPage::fromJson(std::move(body))); }

// The floor: the same bytes through the bare library's plain parse, members kept in its own sorted maps.
void BM_PlainParse20kProducts(benchmark::State& state) {
  const std::vector<QByteArray>& bodies = pageBodies();
  for (auto _ : state) {
    std::size_t records = 0;
    for (const QByteArray& body : bodies) {
      const nlohmann::json parsed = nlohmann::json::parse(body.constBegin(), body.constEnd());
      records += parsed["data"].size();
    }
    if (records != kProducts) state.SkipWithError("not every product was parsed");
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_PlainParse20kProducts)->Unit(benchmark::kMillisecond);

// Decoding alone, as the HTTP client does for every answer: the program's ordered JSON with its nesting cap.
void BM_Decode20kProducts(benchmark::State& state) {
  const std::vector<QByteArray>& bodies = pageBodies();
  const QString contentType = QStringLiteral("application/json");
  for (auto _ : state) {
    std::size_t records = 0;
    for (const QByteArray& body : bodies) records += orvo::net::HttpResponse::decodeBody(body, contentType)["data"].size();
    if (records != kProducts) state.SkipWithError("not every product was decoded");
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_Decode20kProducts)->Unit(benchmark::kMillisecond);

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

// Both paths in turn on every iteration, so that the load of a shared machine falls on both alike: the
// counters give each one's time per pass over the 200 pages and their ratio.
void BM_RatioToPlainParse(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<QByteArray>& bodies = pageBodies();
  const QString contentType = QStringLiteral("application/json");
  Clock::duration plain{}, project{};
  for (auto _ : state) {
    const auto start = Clock::now();
    std::size_t records = 0;
    for (const QByteArray& body : bodies) {
      records += nlohmann::json::parse(body.constBegin(), body.constEnd())["data"].size();
    }
    const auto middle = Clock::now();
    std::size_t mapped = 0;
    for (const QByteArray& body : bodies) mapped += mapPage(orvo::net::HttpResponse::decodeBody(body, contentType));
    const auto end = Clock::now();
    if (records != kProducts || mapped != kProducts) state.SkipWithError("not every product was read");
    plain += middle - start;
    project += end - middle;
  }
  const auto ms = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["plain_parse_ms"] = ms(plain);
  state.counters["decode_and_map_ms"] = ms(project);
  state.counters["ratio"] = ms(project) / ms(plain);
}
BENCHMARK(BM_RatioToPlainParse)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
