// The catalogue cache with 20,000 products (the local back end's generated catalogue):
// - a full synchronisation into an empty cache, over HTTP from the local back end (wall time);
// - its write phase (the products completed, made into rows and written in one transaction) against the
//   floor: bare prepared inserts of the same rows in one transaction;
// - getProducts of the whole scope, completion included, against the floor: a bare SELECT of the same
//   rows in the same order.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "offscreen_benchmark_main.h"
#include "backend/local_backend.h"
#include "local_backend_program.h"
#include "core/config/api_config.h"
#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_rows.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/addon_groups_api.h"
#include "core/services/api_client.h"
#include "core/services/auth_api.h"
#include "core/services/products_api.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "platform/sqlite/sqlite_database.h"

namespace {

using namespace orvo;

constexpr int kProducts = 20000;
const CatalogScope kScope{QStringLiteral("1"), QStringLiteral("1")};

using bench::wait;

// The local back end with the generated catalogue and a signed-in session at its demo branch.
struct Environment {
  Environment() {
    backend.generateCatalogue(kScope.companyId, kScope.branchId, kProducts);
    backend.start(0);
    bench::useLocalBackend(backend);
    session = std::make_shared<SessionStorage>(PreferenceStore::inMemory(), std::make_shared<InMemorySecretStore>());
    client = std::make_shared<ApiClient>(session, ApiConfig::baseUrl());
    wait(AuthApi(client->http(), session).login(QStringLiteral("cashier@orvo.test"), QStringLiteral("demo1234")));
    session->saveCompanyId(kScope.companyId);
    session->saveBranchId(kScope.branchId);
    products = std::make_shared<ProductsApi>(client->http(), session);
    addonGroups = std::make_shared<AddonGroupsApi>(client->http(), session);
  }

  backend::LocalBackend backend;
  std::shared_ptr<SessionStorage> session;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<ProductsApi> products;
  std::shared_ptr<AddonGroupsApi> addonGroups;
};

Environment& environment() {
  static Environment* shared = new Environment();
  return *shared;
}

// A cache holding the synchronised catalogue, and its products as the repository reads them.
struct FilledCache {
  FilledCache()
      : database(std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; })), repo(database) {
    wait(repo.syncFromApi(kScope, environment().products, environment().addonGroups));
    products = wait(repo.getProducts(kScope));
  }

  QTemporaryDir folder;
  std::shared_ptr<PosCatalogDatabase> database;
  PosCatalogRepository repo;
  std::vector<Product> products;
};

FilledCache& filledCache() {
  static FilledCache* shared = new FilledCache();
  return *shared;
}

// An empty cache file with the whole schema, in its own folder.
struct EmptyCache {
  EmptyCache() : database(std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; })) {
    wait(database->database());
  }
  QString file() const { return QDir(folder.path()).filePath(PosCatalogDatabase::fileName()); }

  QTemporaryDir folder;
  std::shared_ptr<PosCatalogDatabase> database;
};

void BM_FullSync20kProducts(benchmark::State& state) {
  Environment& env = environment();
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = std::make_unique<EmptyCache>();
    auto repo = std::make_unique<PosCatalogRepository>(cache->database);
    state.ResumeTiming();
    wait(repo->syncFromApi(kScope, env.products, env.addonGroups));
    state.PauseTiming();
    if (wait(repo->countProductsForCategory(kScope, QStringLiteral("1"))) == 0) state.SkipWithError("nothing synced");
    repo.reset();  // the repository shares the database: let go of it first, so the cache closes here
    cache.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_FullSync20kProducts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The write phase of a synchronisation: completion, rows and one transaction of inserts.
void BM_WritePhase20kProducts(benchmark::State& state) {
  const std::vector<Product>& products = filledCache().products;
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = std::make_unique<EmptyCache>();
    auto repo = std::make_unique<PosCatalogRepository>(cache->database);
    std::vector<Product> batch = products;  // a synchronisation hands its collected products over
    state.ResumeTiming();
    wait(repo->upsertProducts(kScope, std::move(batch)));
    state.PauseTiming();
    repo.reset();  // the repository shares the database: let go of it first, so the cache closes here
    cache.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_WritePhase20kProducts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same rows, already made, bound to one prepared insert in one transaction.
void BM_BarePreparedInserts20kRows(benchmark::State& state) {
  using Value = std::variant<std::nullptr_t, std::string, double, int64_t>;
  std::vector<std::vector<Value>> rows;
  for (const Product& product : filledCache().products) {
    const ProductRow row = productToRow(kScope, product);
    const auto text = [](const std::optional<QString>& t) { return t ? Value(t->toStdString()) : Value(nullptr); };
    const auto utf8 = [](const std::optional<std::string>& t) { return t ? Value(*t) : Value(nullptr); };
    const auto real = [](const std::optional<double>& d) { return d ? Value(*d) : Value(nullptr); };
    const auto integer = [](const std::optional<qint64>& i) { return i ? Value(int64_t(*i)) : Value(nullptr); };
    rows.push_back({text(row.id), text(row.companyId), text(row.branchId), text(row.categoryId), text(row.name),
                    text(row.nameEn), text(row.nameAr), real(row.price), real(row.priceExclVat), real(row.vatRate),
                    text(row.taxCode), text(row.barcode), text(row.productNo), text(row.imageUrl), text(row.unit),
                    text(row.displayPrice), text(row.displayPriceInclVat), utf8(row.addonGroupsJson),
                    utf8(row.addonGroupIdsJson), utf8(row.packagingsJson), utf8(row.matchedPackagingJson),
                    integer(row.isService), text(row.searchText), integer(row.sortOrder)});
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = std::make_unique<EmptyCache>();
    cache->database.reset();  // the file stays, with its schema
    SQLite::Database db(cache->file().toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
    state.ResumeTiming();
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, catalog_sql::kInsertProduct);
    for (const std::vector<Value>& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        std::visit([&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::nullptr_t>) {
            insert.bind(index);
          } else {
            insert.bind(index, v);
          }
        }, row[i]);
      }
      insert.exec();
      insert.reset();
    }
    transaction.commit();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_BarePreparedInserts20kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetProducts20k(benchmark::State& state) {
  FilledCache& cache = filledCache();
  for (auto _ : state) {
    std::vector<Product> products = wait(cache.repo.getProducts(kScope));
    state.PauseTiming();  // what the caller does with them, their release included, is not the read
    if (products.size() != kProducts) state.SkipWithError("not every product was read");
    benchmark::DoNotOptimize(products.data());
    products = {};
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_GetProducts20k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same SELECT, each column read into a plain value.
void BM_BareSelect20kRows(benchmark::State& state) {
  FilledCache& cache = filledCache();
  SQLite::Database db(QDir(cache.folder.path()).filePath(PosCatalogDatabase::fileName()).toStdString(),
                      SQLite::OPEN_READONLY);
  const std::string sql = std::string("SELECT ") + catalog_sql::kProductColumns +
                          " FROM pos_products WHERE company_id = ? AND branch_id = ? ORDER BY sort_order ASC, name ASC";
  for (auto _ : state) {
    SQLite::Statement query(db, sql);
    query.bind(1, "1");
    query.bind(2, "1");
    std::size_t rows = 0;
    std::size_t bytes = 0;
    while (query.executeStep()) {
      for (int i = 0; i < query.getColumnCount(); ++i) {
        const SQLite::Column column = query.getColumn(i);
        if (column.isText()) {
          const std::string text = column.getString();
          bytes += text.size();
        } else {
          benchmark::DoNotOptimize(column.getDouble());
        }
      }
      ++rows;
    }
    if (rows != kProducts) state.SkipWithError("not every row was read");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}
BENCHMARK(BM_BareSelect20kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
