// A product saved from the back office until the selling screen lists it, over a catalogue of 20,000
// products synchronised from the local back end (wall time, HTTP on 127.0.0.1):
//  - BM_ProductSaveUntilSellingListShowsIt: the products state's saveProduct of a changed price, then the
//    selling list of the product's group read until it shows the new price;
//  - BM_SellingListReadAlone: the selling list's read of that group (4,000 products) from the cache;
//  - BM_BareUpdateRequestFloor: the floor, the same update request alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <memory>
#include <vector>

#include "offscreen_benchmark_main.h"
#include "backend/local_backend.h"
#include "local_backend_program.h"
#include "core/database/pos_catalog_database.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/products_api.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace {

using namespace orvo;

constexpr int kProducts = 20000;
// Prices including 15% VAT whose price excluding VAT has two decimals, as the update request sends it.
constexpr double kPrices[] = {11.5, 17.25};

using bench::wait;

// The local back end with the generated catalogue, and a program's providers signed in at its demo
// branch with the catalogue cached and one group chosen on the selling screen.
struct Environment {
  Environment() : database(std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; })) {
    backend.generateCatalogue(QStringLiteral("1"), QStringLiteral("1"), kProducts);
    backend.start(0);
    bench::useLocalBackend(backend);
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(PreferenceStore::inMemory()),
        secretStoreProvider.overrideWithValue(std::make_shared<InMemorySecretStore>()),
        posCatalogDatabaseProvider.overrideWithValue(database)});
    wait(container->future(authProvider));
    wait(container->notifier(authProvider).login(QStringLiteral("cashier@orvo.test"), QStringLiteral("demo1234")));
    wait(container->future(tenantProvider));
    wait(container->notifier(posCatalogSyncProvider).ensureCached());
    const QList<MgmtProduct> products = wait(container->future(mgmtProductsProvider));
    for (const MgmtProduct& p : products) {
      if (p.categoryId) {
        product = p;
        product.vatRate = 15;
        break;
      }
    }
    container->notifier(selectedPosCategoryIdProvider).setState(product.categoryId);
    backend.clearRequests();
  }

  // The saved product with `price` (VAT included).
  NewProductDraft draft(double price) const {
    NewProductDraft d;
    d.name = product.name;
    d.code = QString::number(product.code);
    d.salePrice = price;
    d.vatRate = product.vatRate;
    d.groupName = product.group;
    d.categoryId = product.categoryId;
    d.addonGroupIds = product.addonGroupIds;
    return d;
  }

  backend::LocalBackend backend;
  QTemporaryDir folder;
  std::shared_ptr<PosCatalogDatabase> database;
  std::unique_ptr<ProviderContainer> container;
  MgmtProduct product;
};

Environment& environment() {
  static Environment* shared = new Environment();
  return *shared;
}

bool sellingListShows(Environment& env, double price) {
  const auto listed = wait(env.container->future(posProductsProvider));  // the list as the provider holds it
  for (const Product& p : listed) {
    if (p.id == QString::number(env.product.code)) return std::abs(p.price - price) < 1e-9;
  }
  return false;
}

void BM_ProductSaveUntilSellingListShowsIt(benchmark::State& state) {
  Environment& env = environment();
  int n = 0;
  for (auto _ : state) {
    const double price = kPrices[n++ % 2];
    (void)wait(env.container->notifier(mgmtProductsProvider).saveProduct(env.draft(price), env.product.code));
    if (!sellingListShows(env, price)) state.SkipWithError("the selling list does not show the new price");
  }
}
BENCHMARK(BM_ProductSaveUntilSellingListShowsIt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareUpdateRequestFloor(benchmark::State& state) {
  Environment& env = environment();
  const std::shared_ptr<ProductsApi> api = env.container->read(productsApiProvider);
  int n = 0;
  for (auto _ : state) {
    (void)wait(api->updateProduct(env.draft(kPrices[n++ % 2]), env.product.code));
  }
}
// What of the above is the selling list's own read of the group from the cache.
void BM_SellingListReadAlone(benchmark::State& state) {
  Environment& env = environment();
  const auto repo = env.container->read(posCatalogRepositoryProvider);
  for (auto _ : state) {
    std::vector<Product> listed =
        wait(repo->getProducts(CatalogScope{QStringLiteral("1"), QStringLiteral("1")}, env.product.categoryId));
    benchmark::DoNotOptimize(listed.data());
  }
}
BENCHMARK(BM_SellingListReadAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareUpdateRequestFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
