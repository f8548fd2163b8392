/*
 * Feeds the category and product lists of the sale screen from a cached catalogue per company and
 * branch, and keeps that cache filled from the back end. A list build reads the cache and, without
 * waiting, has the sync notifier check it; a load that fills the cache then invalidates the lists,
 * which read it again. Ensure operations share running loads by key, while explicit refreshes run
 * their own. A single saved product takes a shorter way: it is published through
 * posSavedProductsProvider, and each listening list patches itself or is read again. Builds
 * compare the session key after a wait, so that rows of an earlier tenant are not shown.
 */
#include "features/pos/providers/pos_catalog_providers.h"

#include <QLoggingCategory>

#include "core/models/api_exception.h"
#include "core/providers/catalog_cache_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/pos/providers/watch_distinct.h"
#include "platform/async/spawn.h"

namespace orvo {

// A call whose arguments are built in place (braces, lambdas, converted or returned values) is named before
// it is awaited: GCC 12 destroys such temporaries of a co_await expression twice.

namespace {

Q_LOGGING_CATEGORY(lcCatalogState, "orvo.catalog")

QString scopeKey(const CatalogScope& scope) { return scope.companyId + QLatin1Char(':') + scope.branchId; }

// Reads the session key without watching it, so the sync operations do not depend on it; it is
// empty without a tenant.
std::optional<CatalogScope> currentScope(Ref ref) {
  return catalogScopeFromSessionKey(ref.read(posCatalogSessionKeyProvider));
}

// The session key of a list build and its scope; starts the cache check of that scope without waiting.
std::optional<CatalogScope> prepareCatalogScope(Ref& ref, const std::optional<QString>& key) {
  const std::optional<CatalogScope> scope = catalogScopeFromSessionKey(key);
  if (!scope) return std::nullopt;
  // The list being built does not wait for this check. If a load proves necessary, its end
  // invalidates the lists and they are built again from the filled cache.
  spawn(ref, [&] { return ref.notifier(posCatalogSyncProvider).ensureCachedFor(scope->companyId, scope->branchId); },
        "catalog.ensureCached");
  return scope;
}

// `list` with each of `saved` in place of the product of the same id, when that changes nothing else of
// the list (see PosProductListNotifier); nothing when the list must be read again instead.
std::optional<PosProductList> withSavedProducts(const PosProductList& list, const std::vector<Product>& saved,
                                                const std::function<bool(const Product&)>& belongs) {
  // Works on a copy, so giving up halfway through several products leaves the caller's list as it
  // was.
  PosProductList next = list;
  for (const Product& product : saved) {
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < next.size(); ++i) {
      if (next[i].id != product.id) continue;
      if (at) return std::nullopt;  // listed twice
      at = i;
    }
    if (!at) {
      // The product belongs here but is not listed, as after a move into this category. Its place
      // in the order is known only to the cache read.
      if (belongs(product)) return std::nullopt;
      // Neither listed nor belonging: this list has nothing to do with the product.
      continue;
    }
    const Product& listed = next[*at];
    // A listed product that no longer belongs has to leave, and a new name or sort order may move
    // it. A changed price passes and is replaced in place; "Tea" renamed to "Black tea" has the
    // list read again.
    if (!belongs(product) || listed.name != product.name || listed.sortOrder != product.sortOrder) return std::nullopt;
    // Skipping an equal product leaves the list as it is, which the listener later recognises and
    // then sets no state.
    if (listed == product) continue;
    // `listed` refers into the old `next`, so it must not be used after this assignment.
    next = next.withReplaced(*at, product);
  }
  return next;
}

}  // namespace

namespace providers {

// The database is watched, so a new database gives a new repository; those who hold the old one
// keep it until they read the provider again.
std::shared_ptr<PosCatalogRepository> buildPosCatalogRepository(Ref& ref) {
  return std::make_shared<PosCatalogRepository>(ref.watch(posCatalogDatabaseProvider));
}

AsyncValue<PosProductList> filterPosProductsOf(Ref& ref, const AsyncProviderBase<PosProductList>& source) {
  // The list, query and mode are all watched before the early return, so the dependencies are the
  // same whether or not the list has a value.
  const AsyncValue<PosProductList> list = ref.watch(source);
  const QString query = ref.watch(posSearchQueryProvider);
  const ProductSearchMode mode = ref.watch(posSearchModeProvider);
  if (!list.hasValue()) return list;
  // While the list is loading again or has failed, the filtered products go along as the previous
  // value, so the screen can keep showing matches instead of going blank.
  const auto filtered = AsyncValue<PosProductList>::data(filterPosProducts(list.value(), query, mode));
  if (list.isLoading()) return AsyncValue<PosProductList>::loading().copyWithPrevious(filtered);
  if (list.hasError()) return AsyncValue<PosProductList>::error(list.error()).copyWithPrevious(filtered);
  return filtered;
}

}  // namespace providers

std::vector<Product> filterPosProducts(const std::vector<Product>& products, const QString& query,
                                       ProductSearchMode mode) {
  // A query of nothing but spaces filters nothing.
  if (query.trimmed().isEmpty()) return products;
  std::vector<Product> matching;
  for (const Product& product : products) {
    if (matchesProductSearch(ProductSearchRecord::of(product), mode, query)) matching.push_back(product);
  }
  return matching;
}

PosProductList filterPosProducts(const PosProductList& products, const QString& query, ProductSearchMode mode) {
  // Tested here as well, so that a blank query hands back the list itself rather than a new one
  // built from its products.
  if (query.trimmed().isEmpty()) return products;
  return PosProductList(filterPosProducts(products.products(), query, mode));
}

// The overload for a container must name the same providers as this one. The filtered providers
// are not among them: they watch their source lists and follow by themselves.
void invalidatePosCatalogLists(Ref& ref) {
  ref.invalidate(posCategoriesProvider);
  ref.invalidate(posUncategorizedProductsProvider);
  ref.invalidate(posAllProductsProvider);
  ref.invalidate(posProductsProvider);
  ref.invalidate(gasStationProductsProvider);
}

void invalidatePosCatalogLists(ProviderContainer& container) {
  container.invalidate(posCategoriesProvider);
  container.invalidate(posUncategorizedProductsProvider);
  container.invalidate(posAllProductsProvider);
  container.invalidate(posProductsProvider);
  container.invalidate(gasStationProductsProvider);
}

// Reads the given products back from the cache and hands them to the lists as one set. It is all
// or nothing: if the second of three ids is missing or its read throws, the third is not read, the
// lists are invalidated and the result is empty.
QCoro::Task<std::vector<Product>> refreshPosCatalogListsFor(Ref ref, CatalogScope scope,
                                                            std::vector<QString> productIds) {
  const std::shared_ptr<PosCatalogRepository> repository = ref.read(posCatalogRepositoryProvider);
  std::vector<Product> saved;
  bool complete = true;
  try {
    for (const QString& id : productIds) {
      auto reading = repository->getProductById(scope, id);
      std::optional<Product> product = co_await std::move(reading);
      if (!product) {
        complete = false;
        break;
      }
      saved.push_back(std::move(*product));
    }
  } catch (...) {
    complete = false;
  }
  // Nothing may be invalidated or published through the ref once the container is gone, which can
  // happen during the reads above.
  if (!ref.containerAlive()) co_return {};
  if (!complete) {
    // A product the cache no longer holds leaves its lists: they are read again.
    invalidatePosCatalogLists(ref);
    co_return {};
  }
  // Categories have no way to be patched from saved products, so they are read again in either
  // case.
  ref.invalidate(posCategoriesProvider);
  // `saved` is copied here because it is also returned; the scope is not needed any more and is
  // moved.
  ref.notifier(posSavedProductsProvider).publish(std::move(scope), saved);
  co_return saved;
}

// --- sync state ---

PosCatalogSyncState PosCatalogSyncState::copyWith(bool syncing, std::optional<QString> nextError, bool clearError) const {
  // clearError wins over nextError, and with neither the old error stays. A load starts with
  // (true, nullopt, true), which drops the last message, and fails with (false, message), which
  // sets a new one. The last sync time is carried over in both cases.
  PosCatalogSyncState next = *this;
  next.isSyncing = syncing;
  if (clearError) {
    next.error.reset();
  } else if (nextError) {
    next.error = std::move(nextError);
  }
  return next;
}

PosCatalogSyncState PosCatalogSyncNotifier::build(Ref& ref) {
  // A rebuild (the tenant reset) starts with empty bookkeeping; loads still running keep the old one.
  books_ = std::make_shared<Bookkeeping>();
  // The listener captures the books and not the notifier, so it empties those of its own build
  // even after books_ has been replaced.
  ref.listen(posCatalogSessionKeyProvider,
             [books = books_](const std::optional<std::optional<QString>>& previous, const std::optional<QString>& next) {
               // The outer optional says whether there was an earlier value, the inner one whether
               // that value held a key. The same key reported again must not forget the running
               // loads.
               if (previous && *previous == next) return;
               books->inFlight.clear();
               books->resyncedKeys.clear();
             });
  return {};
}

QCoro::Task<> PosCatalogSyncNotifier::ensureCached() {
  const std::optional<CatalogScope> scope = currentScope(ref());
  if (!scope) co_return;
  co_await ensureCachedFor(scope->companyId, scope->branchId);
}

// Loads the branch's catalogue when nothing is cached or when the cache is incomplete, and returns
// after the load has ended, whether it succeeded or not. A failure reaches the caller only through
// the sync state.
QCoro::Task<> PosCatalogSyncNotifier::ensureCachedFor(QString companyId, QString branchId) {
  (void)state();  // rebuilt first when the tenant reset invalidated it
  Ref ref = this->ref();
  const CatalogScope scope{companyId, branchId};
  const QString key = scopeKey(scope);
  const std::shared_ptr<PosCatalogRepository> repository = ref.read(posCatalogRepositoryProvider);
  // Kept across the waits, since a rebuild puts new books in books_.
  const std::shared_ptr<Bookkeeping> books = books_;
  const bool cached = co_await repository->hasCache(scope);
  if (!ref.mounted()) co_return;
  if (cached) {
    const bool complete = co_await repository->isCatalogComplete(scope);
    if (!ref.mounted() || complete) co_return;
    // Stops a circle: a finished load invalidates the lists, their builds call this again, and a
    // catalogue still incomplete would be loaded without end. One attempt for each key is made
    // until the session key changes or refreshFromApiFor clears the mark.
    if (books->resyncedKeys.contains(key)) co_return;
    // Marked before the load starts, so a failed attempt counts as well and later list builds do
    // not repeat it.
    books->resyncedKeys.insert(key);
  }
  SharedTask<void> load;
  // The category and product lists are built side by side and each asks for this check; the first
  // registers the load and the others join it.
  if (auto found = books->inFlight.find(key); found != books->inFlight.end()) {
    load = found->task;
  } else {
    load = registeredLoad(key, scope, LoadKind::full);
  }
  try {
    co_await load;
  } catch (...) {
    // The message stands in the state.
  }
}

// Expects the caller to have looked in inFlight first, because the insert replaces an entry
// already under that key.
SharedTask<void> PosCatalogSyncNotifier::registeredLoad(const QString& key, CatalogScope scope, LoadKind kind) {
  const int id = ++books_->nextLoadId;
  // The add-on groups alone change no list until a product is completed again.
  const bool invalidateLists = kind != LoadKind::addonGroupsOnly;
  SharedTask<void> load(startOwned(
      ref(), [&] { return forgetWhenDone(books_, key, id, runLoad(std::move(scope), kind, invalidateLists)); }));
  books_->inFlight.insert(key, Bookkeeping::Load{id, load});
  return load;
}

QCoro::Task<void> PosCatalogSyncNotifier::forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                                         QCoro::Task<void> load) {
  std::exception_ptr failure;
  try {
    co_await std::move(load);
  } catch (...) {
    failure = std::current_exception();
  }
  // If load 3 was taken off the books and load 4 registered under the same key, the end of 3 finds
  // id 4 and leaves the entry alone.
  if (auto found = books->inFlight.find(key); found != books->inFlight.end() && found->id == id) {
    books->inFlight.erase(found);
  }
  // The bookkeeping is done first; then all who wait on the shared task get the original failure.
  if (failure) std::rethrow_exception(failure);
}

// Runs one load from the back end into the cache and reports it in the state: syncing at the
// start, then the sync time or the message. The exception is passed on too, so that a caller can
// tell success from failure.
QCoro::Task<void> PosCatalogSyncNotifier::runLoad(CatalogScope scope, LoadKind kind, bool invalidateLists) {
  Ref ref = this->ref();
  const std::shared_ptr<PosCatalogRepository> repository = ref.read(posCatalogRepositoryProvider);
  const std::shared_ptr<ProductsApi> products = ref.read(productsApiProvider);
  const std::shared_ptr<AddonGroupsApi> addonGroups = ref.read(addonGroupsApiProvider);
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  // Set before the tenant check, so that a refusal there also ends in the catch block, which takes
  // the syncing mark away.
  setState(state().copyWith(true, std::nullopt, true));
  std::optional<QDateTime> syncedAt;
  try {
    // The clients fetch for the branch selected in the session: rows fetched for another branch must
    // never be stored under this one.
    if (session->companyId().value_or(QString()) != scope.companyId ||
        session->branchId().value_or(QString()) != scope.branchId) {
      throw ApiException(resource::tenantRequiredMessage());
    }
    switch (kind) {
      case LoadKind::full:
        co_await repository->syncFromApi(scope, products, addonGroups);
        break;
      case LoadKind::productsOnly:
        co_await repository->syncProductsOnly(scope, products, addonGroups);
        break;
      case LoadKind::addonGroupsOnly:
        co_await repository->syncAddonGroupsOnly(scope, addonGroups);
        break;
    }
    // The rows are stored by now, but with the provider gone there is no state left to report to.
    if (!ref.mounted()) co_return;
    // Read inside the try block, so a failure here counts as a failed load and the lists are not
    // invalidated.
    syncedAt = co_await repository->lastSyncedAt(scope);
  } catch (...) {
    const QString message = ApiJson::messageFor(std::current_exception());
    qCDebug(lcCatalogState).noquote() << "[catalog] load failed:" << message;
    if (ref.mounted()) setState(state().copyWith(false, message));
    throw;
  }
  if (!ref.mounted()) co_return;
  // Built anew rather than copied from the current state, so no message of an earlier load is
  // carried along.
  PosCatalogSyncState done;
  done.lastSyncedAt = syncedAt;
  setState(done);
  // Comes last, when the rows are stored and the syncing mark is gone. The lists rebuilt by it
  // call ensureCachedFor again, which ends at once for a complete catalogue.
  if (invalidateLists) invalidatePosCatalogLists(ref);
}

QCoro::Task<bool> PosCatalogSyncNotifier::refreshFromApi() {
  (void)state();
  const std::optional<CatalogScope> scope = currentScope(ref());
  if (!scope) co_return false;
  // The same as a refresh of the branch by its ids: what the ensure operations remember of it is forgotten.
  auto refreshing = refreshFromApiFor(scope->companyId, scope->branchId);
  co_return co_await std::move(refreshing);
}

QCoro::Task<bool> PosCatalogSyncNotifier::refreshFromApiFor(QString companyId, QString branchId) {
  if (companyId.isEmpty() || branchId.isEmpty()) co_return false;
  (void)state();
  const CatalogScope scope{companyId, branchId};
  // A load still running goes on, but ensure operations no longer join it.
  books_->inFlight.remove(scopeKey(scope));
  // Clears the mark of the one repeated attempt, so a catalogue still incomplete after this
  // refresh may be loaded once more by the next list build.
  books_->resyncedKeys.remove(scopeKey(scope));
  co_return co_await refreshOnce(scope, LoadKind::full);
}

QCoro::Task<bool> PosCatalogSyncNotifier::refreshProductsFromApi() {
  (void)state();
  const std::optional<CatalogScope> scope = currentScope(ref());
  auto refreshing = refreshOnce(scope, LoadKind::productsOnly);
  co_return co_await std::move(refreshing);
}

QCoro::Task<bool> PosCatalogSyncNotifier::refreshAddonGroupsFromApi() {
  (void)state();
  const std::optional<CatalogScope> scope = currentScope(ref());
  auto refreshing = refreshOnce(scope, LoadKind::addonGroupsOnly);
  co_return co_await std::move(refreshing);
}

// Turns the outcome of a load into a yes or no: false without a tenant or after a failure, whose
// message is then in the sync state.
QCoro::Task<bool> PosCatalogSyncNotifier::refreshOnce(std::optional<CatalogScope> scope, LoadKind kind) {
  if (!scope) co_return false;
  try {
    // Called directly and not through registeredLoad, so each refresh fetches again and ensure
    // operations cannot join it. The lists are invalidated for each kind of load, the add-on
    // groups included.
    co_await runLoad(*scope, kind, true);
  } catch (...) {
    co_return false;
  }
  co_return true;
}

QCoro::Task<> PosCatalogSyncNotifier::ensureAddonGroupsCachedFor(QString companyId, QString branchId) {
  (void)state();
  Ref ref = this->ref();
  const CatalogScope scope{companyId, branchId};
  const std::shared_ptr<PosCatalogRepository> repository = ref.read(posCatalogRepositoryProvider);
  // Any cache for the branch is enough here, complete or not; completeness is left to
  // ensureCachedFor.
  if (co_await repository->hasCache(scope)) co_return;
  if (!ref.mounted()) co_return;
  // The suffix keeps this load apart from a full one: "7:3:addons" beside "7:3". Under one key, a
  // caller needing the full catalogue could join a load that brings only add-on groups.
  const QString key = scopeKey(scope) + QStringLiteral(":addons");
  SharedTask<void> load;
  if (auto found = books_->inFlight.find(key); found != books_->inFlight.end()) {
    load = found->task;
  } else {
    load = registeredLoad(key, scope, LoadKind::addonGroupsOnly);
  }
  try {
    co_await load;
  } catch (...) {
  }
}

// --- lists ---

QCoro::Task<std::vector<PosCategory>> PosCategoriesNotifier::build(Ref& ref) {
  const std::optional<QString> key = watchDistinct(ref, posCatalogSessionKeyProvider);
  // Noted before the wait. A later build overwrites it, so the comparison after the read shows
  // whether this answer is still for the current tenant.
  sessionKey_ = key;
  const std::optional<CatalogScope> scope = prepareCatalogScope(ref, key);
  if (!scope) co_return {};
  const auto repository = ref.read(posCatalogRepositoryProvider);
  std::vector<PosCategory> categories = co_await repository->getCategories(*scope);
  // The session may have moved to another branch during the read; the categories of the earlier
  // one are then dropped.
  if (!ref.mounted() || sessionKey_ != key) co_return {};
  co_return categories;
}

QCoro::Task<PosProductList> PosAllProductsNotifier::build(Ref& ref) {
  const std::optional<QString> key = watchDistinct(ref, posCatalogSessionKeyProvider);
  sessionKey_ = key;
  const std::optional<CatalogScope> scope = prepareCatalogScope(ref, key);
  if (!scope) co_return {};
  // Registered before the read, so a product saved during it is not missed: the listener finds the
  // list still loading and has it read again. As each product belongs here, a saved one not yet
  // listed also leads to a new read.
  followSavedProducts(ref, *scope, [](const Product&) { return true; });
  const auto repository = ref.read(posCatalogRepositoryProvider);
  std::vector<Product> products = co_await repository->getProducts(*scope);
  if (!ref.mounted() || sessionKey_ != key) co_return {};
  // Every product is what a search runs over: its index is made now, beside the screen's first paint.
  PosProductList list(std::move(products));
  list.prepareSearchIndexAside();
  co_return list;
}

QCoro::Task<PosProductList> PosUncategorizedProductsNotifier::build(Ref& ref) {
  const std::optional<QString> key = watchDistinct(ref, posCatalogSessionKeyProvider);
  sessionKey_ = key;
  const std::optional<CatalogScope> scope = prepareCatalogScope(ref, key);
  if (!scope) co_return {};
  // A product without a category may carry none or an empty id; both count as uncategorised.
  followSavedProducts(ref, *scope, [](const Product& p) { return p.categoryId.value_or(QString()).isEmpty(); });
  const auto repository = ref.read(posCatalogRepositoryProvider);
  auto reading = repository->getProducts(*scope, std::nullopt, true);
  std::vector<Product> products = co_await std::move(reading);
  if (!ref.mounted() || sessionKey_ != key) co_return {};
  co_return PosProductList(std::move(products));
}

QCoro::Task<PosProductList> PosProductsNotifier::build(Ref& ref) {
  const std::optional<QString> categoryId = ref.watch(selectedPosCategoryIdProvider);
  // Without a chosen category no tenant is looked up and no cache check starts. The category is
  // already watched at this point, so choosing one runs the build again.
  if (!categoryId || categoryId->isEmpty()) co_return {};
  const std::optional<QString> key = watchDistinct(ref, posCatalogSessionKeyProvider);
  sessionKey_ = key;
  const std::optional<CatalogScope> scope = prepareCatalogScope(ref, key);
  if (!scope) co_return {};
  // The category id is copied into the predicate, because the listener outlives this coroutine's
  // local variables. A product moved to another category fails the test and makes this list read
  // itself again.
  followSavedProducts(ref, *scope, [category = *categoryId](const Product& p) { return p.categoryId == category; });
  const auto repository = ref.read(posCatalogRepositoryProvider);
  auto reading = repository->getProducts(*scope, *categoryId);
  std::vector<Product> products = co_await std::move(reading);
  if (!ref.mounted() || sessionKey_ != key) co_return {};
  co_return PosProductList(std::move(products));
}

void PosSavedProductsNotifier::publish(CatalogScope scope, std::vector<Product> products) {
  // The sequence goes up by one with each publish, 4 after 3, which tells apart two publishes of
  // the same products.
  setState(PosSavedProducts{state().sequence + 1, std::move(scope), std::move(products)});
}

// Keeps a built list in step with single saved products. The predicate says which products the
// list should hold and must agree with what its build reads from the cache, or a patch would keep
// or miss the wrong ones.
void PosProductListNotifier::followSavedProducts(Ref& ref, CatalogScope scope,
                                                 std::function<bool(const Product&)> belongs) {
  ref.listen(posSavedProductsProvider, [this, self = ref, scope = std::move(scope), belongs = std::move(belongs)](
                                           const std::optional<PosSavedProducts>&, const PosSavedProducts& saved) mutable {
    if (!self.mounted()) return;
    const AsyncValue<PosProductList>& current = state();
    std::optional<PosProductList> patched;
    // Only a settled list of the same branch is patched. One that is loading may have been read
    // before the save and one with an error may be out of date, so in those cases, as for another
    // scope, the list is read again.
    if (saved.scope == scope && !current.isLoading() && !current.hasError() && current.hasValue()) {
      patched = withSavedProducts(current.value(), saved.products, belongs);
    }
    if (!patched) {
      self.invalidateSelf();
    } else if (!patched->sameListAs(current.value())) {
      setState(AsyncValue<PosProductList>::data(std::move(*patched)));
    }
  });
}

// The key is watched only for its changes: each one runs the build again and empties the search
// text.
QString PosSearchQueryNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  return QString();
}

// As with the search text, a new session key clears the choice, since a category id of one branch
// means nothing in another.
std::optional<QString> SelectedPosCategoryNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  return std::nullopt;
}

const Provider<std::shared_ptr<PosCatalogRepository>> posCatalogRepositoryProvider{
    providers::buildPosCatalogRepository, {.name = QStringLiteral("posCatalogRepositoryProvider")}};
const NotifierProvider<PosCatalogSyncNotifier> posCatalogSyncProvider{
    {.name = QStringLiteral("posCatalogSyncProvider"), .tag = tenantScope(TenantScoped::posCatalogSync)}};
const AsyncNotifierProvider<PosCategoriesNotifier> posCategoriesProvider{
    {.name = QStringLiteral("posCategoriesProvider"), .tag = tenantScope(TenantScoped::posCategories)}};
const AsyncNotifierProvider<PosUncategorizedProductsNotifier> posUncategorizedProductsProvider{
    {.name = QStringLiteral("posUncategorizedProductsProvider"),
     .tag = tenantScope(TenantScoped::posUncategorizedProducts)}};
const AsyncNotifierProvider<PosAllProductsNotifier> posAllProductsProvider{
    {.name = QStringLiteral("posAllProductsProvider"), .tag = tenantScope(TenantScoped::posAllProducts)}};
const AsyncNotifierProvider<PosProductsNotifier> posProductsProvider{
    {.name = QStringLiteral("posProductsProvider"), .tag = tenantScope(TenantScoped::posProducts)}};
const AsyncNotifierProvider<GasStationProductsNotifier> gasStationProductsProvider{
    {.name = QStringLiteral("gasStationProductsProvider"), .tag = tenantScope(TenantScoped::gasStationProducts)}};
const NotifierProvider<PosSavedProductsNotifier> posSavedProductsProvider{
    {.name = QStringLiteral("posSavedProductsProvider")}};
const NotifierProvider<PosSearchQueryNotifier> posSearchQueryProvider{
    {.name = QStringLiteral("posSearchQueryProvider"), .tag = tenantScope(TenantScoped::posSearchQuery)}};
const NotifierProvider<PosSearchModeNotifier> posSearchModeProvider{
    {.name = QStringLiteral("posSearchModeProvider")}};
const NotifierProvider<SelectedPosCategoryNotifier> selectedPosCategoryIdProvider{
    {.name = QStringLiteral("selectedPosCategoryIdProvider"), .tag = tenantScope(TenantScoped::selectedPosCategoryId)}};
// Needs no tenant tag of its own: it watches posProductsProvider, the query and the mode, and is
// worked out again when one of them is reset.
const Provider<AsyncValue<PosProductList>> filteredPosProductsProvider{
    [](Ref& ref) { return providers::filterPosProductsOf(ref, posProductsProvider); },
    {.name = QStringLiteral("filteredPosProductsProvider")}};
const Provider<AsyncValue<PosProductList>> filteredPosAllProductsProvider{
    [](Ref& ref) { return providers::filterPosProductsOf(ref, posAllProductsProvider); },
    {.name = QStringLiteral("filteredPosAllProductsProvider")}};

}  // namespace orvo
