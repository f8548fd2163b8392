// A returning start with 20,000 cached products (the local back end's generated catalogue, synchronised
// once into the cache before any measure), each goal beside its floor in the same run:
//  - BM_ReturningStartAgainstFloor (wall time, interleaved): a fresh program's providers, signed in from
//    the stored session, build the classic selling screen until its grid holds the 20,000 products and is
//    painted once; floor: the cache's getProducts of the same scope plus one paint of a grid of those
//    products at the same size. Counters: start_ms, floor_ms (medians) and their ratio (goal <= 1.5).
//  - BM_IdleMemoryAgainstFloor: what the screen keeps once it is idle (resident and anonymous memory added
//    since before the screen was built); floor: the products read once and held, plus a bare window of the
//    same size shown and painted. Counters in MiB and the ratio of the two resident figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "offscreen_benchmark_main.h"
#include "backend/local_backend.h"
#include "local_backend_program.h"
#include "core/database/pos_catalog_database.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/screens/pos_classic_screen.h"
#include "features/pos/widgets/pos_product_grid.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace {

using namespace orvo;

constexpr int kProducts = 20000;
const QSize kWindow(1280, 800);
const CatalogScope kScope{QStringLiteral("1"), QStringLiteral("1")};

using bench::wait;

// The local back end with the generated catalogue, the stored session of the demo cashier at its demo
// branch, and the catalogue cache filled once.
struct Environment {
  Environment()
      : prefs(PreferenceStore::inMemory()),
        secrets(std::make_shared<InMemorySecretStore>()),
        database(std::make_shared<PosCatalogDatabase>([path = folder.path()] { return path; })) {
    backend.generateCatalogue(kScope.companyId, kScope.branchId, kProducts);
    backend.start(0);
    bench::useLocalBackend(backend);
    auto first = program();
    wait(first->future(authProvider));
    wait(first->notifier(authProvider).login(QStringLiteral("cashier@orvo.test"), QStringLiteral("demo1234")));
    wait(first->future(tenantProvider));
    wait(first->notifier(posCatalogSyncProvider).ensureCached());
  }

  // A program's providers over the stored session and the filled cache.
  std::unique_ptr<ProviderContainer> program() const {
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
        posCatalogDatabaseProvider.overrideWithValue(database)});
  }

  backend::LocalBackend backend;
  QTemporaryDir folder;
  std::shared_ptr<PreferenceStore> prefs;
  std::shared_ptr<InMemorySecretStore> secrets;
  std::shared_ptr<PosCatalogDatabase> database;
};

Environment& environment() {
  static Environment* shared = new Environment();
  return *shared;
}

void paintOnce(QWidget* widget) {
  QImage canvas(widget->size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  widget->render(&painter);
}

// Runs events until `done` holds; false after 60 s.
template <typename Done>
bool runUntil(Done done) {
  QElapsedTimer limit;
  limit.start();
  while (!done()) {
    if (limit.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Runs events for `ms` milliseconds (whatever the screen still starts in the background settles).
void settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Memory {
  double residentMiB = 0;
  double anonymousMiB = 0;
};

// The process's resident and anonymous memory, after the allocator gave back what it can.
Memory memoryNow() {
  malloc_trim(0);
  Memory m;
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return m;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const auto kib = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble(); };
    if (line.startsWith("VmRSS:")) m.residentMiB = kib() / 1024.0;
    if (line.startsWith("RssAnon:")) m.anonymousMiB = kib() / 1024.0;
  }
  return m;
}

// A program signed in from the stored session, before anything of the selling screen.
std::unique_ptr<ProviderContainer> signedInProgram() {
  auto container = environment().program();
  wait(container->future(authProvider));
  wait(container->future(tenantProvider));
  return container;
}

// The classic screen built and shown until its grid holds the whole catalogue and was painted once;
// null when that never came.
std::unique_ptr<PosClassicScreen> startScreen(ProviderContainer& container) {
  auto screen = std::make_unique<PosClassicScreen>(container);
  screen->resize(kWindow);
  screen->show();
  const bool shown = runUntil([&] {
    return screen->productView() == PosClassicScreen::ProductView::allProducts &&
           screen->productGrid()->productCount() == kProducts;
  });
  if (!shown) return nullptr;
  paintOnce(screen->productGrid()->viewport());
  return screen;
}

// The floor of a start: the products read from the cache, then one paint of a grid holding them. Returns
// the read's part of the time, in milliseconds.
double floorStart(PosCatalogRepository& repo, PosProductGrid& grid) {
  QElapsedTimer clock;
  clock.start();
  auto products = std::make_shared<const std::vector<Product>>(wait(repo.getProducts(kScope)));
  const double read = clock.nsecsElapsed() / 1e6;
  grid.setProducts(products);
  paintOnce(grid.viewport());
  return read;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ReturningStartAgainstFloor(benchmark::State& state) {
  Environment& env = environment();
  PosCatalogRepository repo(env.database);
  std::vector<double> starts;
  std::vector<double> floors;
  std::vector<double> reads;
  for (auto _ : state) {
    auto container = signedInProgram();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<PosClassicScreen> screen = startScreen(*container);
    starts.push_back(clock.nsecsElapsed() / 1e6);
    if (!screen) state.SkipWithError("the grid never showed the whole catalogue");
    screen.reset();
    settle(100);
    container.reset();

    // The floor's grid has the size the screen gave its own.
    PosProductGrid grid;
    grid.resize(kWindow);
    grid.show();
    settle(20);
    clock.restart();
    reads.push_back(floorStart(repo, grid));
    floors.push_back(clock.nsecsElapsed() / 1e6);
  }
  state.counters["start_ms"] = median(starts);
  state.counters["floor_ms"] = median(floors);
  state.counters["floor_read_ms"] = median(reads);
  state.counters["ratio"] = median(starts) / std::max(1e-9, median(floors));
}
BENCHMARK(BM_ReturningStartAgainstFloor)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleMemoryAgainstFloor(benchmark::State& state) {
  Environment& env = environment();
  Memory screenAdded;
  Memory floorAdded;
  for (auto _ : state) {
    {
      auto container = signedInProgram();
      settle(200);
      const Memory before = memoryNow();
      std::unique_ptr<PosClassicScreen> screen = startScreen(*container);
      if (!screen) state.SkipWithError("the grid never showed the whole catalogue");
      settle(500);
      const Memory idle = memoryNow();
      screenAdded = {idle.residentMiB - before.residentMiB, idle.anonymousMiB - before.anonymousMiB};
      screen.reset();
      settle(100);
    }
    {
      PosCatalogRepository repo(env.database);
      settle(100);
      const Memory before = memoryNow();
      const std::vector<Product> held = wait(repo.getProducts(kScope));
      QWidget window;
      window.resize(kWindow);
      window.show();
      settle(100);
      paintOnce(&window);
      const Memory idle = memoryNow();
      benchmark::DoNotOptimize(held.data());
      floorAdded = {idle.residentMiB - before.residentMiB, idle.anonymousMiB - before.anonymousMiB};
    }
  }
  state.counters["screen_rss_mib"] = screenAdded.residentMiB;
  state.counters["screen_anon_mib"] = screenAdded.anonymousMiB;
  state.counters["floor_rss_mib"] = floorAdded.residentMiB;
  state.counters["floor_anon_mib"] = floorAdded.anonymousMiB;
  state.counters["rss_ratio"] = screenAdded.residentMiB / std::max(1e-9, floorAdded.residentMiB);
}
BENCHMARK(BM_IdleMemoryAgainstFloor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

ORVO_OFFSCREEN_BENCHMARK_MAIN()
