/*
 * Keeps the back office's product list and category names, and carries their edits either to the
 * back end and the catalogue cache or to the local stores. An online edit goes to the back end
 * first, then into the cache, then marks dependent lists stale, and last rebuilds the notifier's
 * own state from the cache, so a refused edit leaves the cached records alone. Products and groups
 * invalidate each other because product rows show category names. Product reloads share one
 * counter that drops outdated answers. The kitchen printer labels follow the groups and are looked
 * up per product row.
 */
#include "features/management/providers/mgmt_products_provider.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <vector>

#include "core/mappers/mgmt_product_mapper.h"
#include "core/printing/category_kot_routing.h"
#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/mgmt_store_providers.h"
#include "core/repositories/mgmt_product_stores.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/products_api.h"
#include "core/services/products_api_exception.h"
#include "core/services/session_storage.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"

namespace orvo {
namespace {

using Products = QList<MgmtProduct>;

// Takes the Ref by value so that the coroutine's own frame holds it across the suspension. The
// liveness test lets the loader stop between its two cache reads.
QCoro::Task<Products> loadProductsFromCatalog(Ref ref, CatalogScope scope) {
  // Named before the await: temporaries with owners inside an awaited call are not safe with every compiler.
  std::function<bool()> stillWanted = [ref] { return ref.containerAlive(); };
  std::shared_ptr<PosCatalogRepository> cache = ref.read(posCatalogRepositoryProvider);
  auto loading = loadMgmtProductsFromCatalog(std::move(cache), scope, std::move(stillWanted));
  co_return co_await std::move(loading);
}

// Reads the session without watching it. The notifiers rebuild on a change of session because
// their build methods watch posCatalogSessionKeyProvider.
std::optional<CatalogScope> scopeOf(Ref& ref) { return mgmtOnlineScope(*ref.read(sessionStorageProvider)); }

// The local store's refusal or the back end's failure, as it is.
void invalidateLists(Ref& ref) { invalidatePosCatalogLists(ref); }

}  // namespace

QCoro::Task<QList<MgmtProduct>> loadMgmtProductsFromCatalog(std::shared_ptr<PosCatalogRepository> cache,
                                                            CatalogScope scope, std::function<bool()> stillWanted) {
  // Category names are read before the products so that each product can be placed in one pass.
  // With category 7 named Drinks, a product whose category id is " 7 " lands under Drinks; one
  // whose id is not among the categories read lands under kMgmtRootGroup.
  QHash<QString, QString> groupNames;
  for (const PosCategory& c : co_await cache->getCategories(scope)) groupNames.insert(c.id, c.name);
  Products out;
  // A caller that went away meanwhile wants nothing more (the cache may be gone with it).
  if (stillWanted && !stillWanted()) co_return out;
  const std::vector<Product> cached = co_await cache->getProducts(scope);
  out.reserve(static_cast<qsizetype>(cached.size()));
  for (const Product& p : cached) {
    const QString categoryId = p.categoryId.value_or(QString()).trimmed();
    // An empty id skips the lookup and takes the end marker directly, so a product without a
    // category goes to the root group by the same test as an unknown one.
    const auto named = categoryId.isEmpty() ? groupNames.constEnd() : groupNames.constFind(categoryId);
    out.append(MgmtProductMapper::fromPosProduct(p, named != groupNames.constEnd() ? *named : kMgmtRootGroup));
  }
  co_return out;
}

// All three conditions must hold together. Callers treat an empty result as the signal to use the
// local stores or to refuse the action.
std::optional<CatalogScope> mgmtOnlineScope(const SessionStorage& session) {
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!session.isLoggedIn() || !companyId || !branchId) return std::nullopt;
  return CatalogScope{*companyId, *branchId};
}

QCoro::Task<Products> MgmtProductsNotifier::build(Ref& ref) {
  (void)ref.watch(posCatalogSessionKeyProvider);
  // The copy belongs to the coroutine frame and so stays usable after the awaits below, whatever
  // happens to the referenced parameter.
  Ref current = ref;
  if (const std::optional<CatalogScope> scope = scopeOf(current)) {
    // Must finish before the load, which reads the cache alone and would otherwise list whatever
    // an unfilled cache holds.
    co_await current.notifier(posCatalogSyncProvider).ensureCached();
    co_return co_await loadProductsFromCatalog(current, *scope);
  }
  co_return current.read(mgmtProductRepositoryProvider)->getProducts();
}

// Replaces the state from the cache or the local store without showing loading first. A failure
// becomes the error state and is also thrown to the caller.
QCoro::Task<> MgmtProductsNotifier::reloadList() {
  // Each reload takes the next number and may publish only while that number is the latest. If
  // reload 4 is still waiting when reload 5 starts, 4 finds generation_ at 5 and drops its answer.
  const int mine = ++generation_;
  Ref current = ref();
  // The failure is kept rather than handled in the catch block, so the staleness check below
  // applies to failures as well as to lists.
  std::exception_ptr failure;
  Products loaded;
  try {
    if (const std::optional<CatalogScope> scope = scopeOf(current)) {
      loaded = co_await loadProductsFromCatalog(current, *scope);
    } else {
      loaded = current.read(mgmtProductRepositoryProvider)->getProducts();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // An outdated reload ends quietly: it neither touches the state nor throws, even if it failed,
  // because the newer reload reports the outcome.
  if (!current.containerAlive() || mine != generation_) co_return;
  // The state is set before the rethrow, so watchers see the error even when the caller handles
  // the exception.
  setState(failure ? AsyncValue<Products>::error(failure) : AsyncValue<Products>::data(std::move(loaded)));
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> MgmtProductsNotifier::reloadSavedProduct(CatalogScope scope, qint64 savedCode,
                                                       std::optional<qint64> editedCode, std::optional<Product> cached) {
  // An edit that keeps the product's name and its code changes nothing of the list's order (the cache's: sort
  // order, then name), so only that product is read again, in its place; anything else reloads the list.
  const std::optional<Products> held = state().valueOrNull();
  // Stays -1 unless exactly one row can be replaced in place; -1 leads to the full reload.
  qsizetype at = -1;
  // A creation has no edited code, and a changed code differs from the saved one, so both skip the
  // search and reload the whole list.
  if (held && editedCode && *editedCode == savedCode) {
    for (qsizetype i = 0; i < held->size(); ++i) {
      if (held->at(i).code != savedCode) continue;
      if (at >= 0) {
        at = -1;  // listed twice: the whole list is read again
        break;
      }
      at = i;
    }
  }
  if (at < 0) co_return co_await reloadList();
  // Taken from the same counter as reloadList, so a full reload started during the awaits below
  // wins. Without it, the older list held here would be written back over the newer one. The
  // number is taken after the early exit because reloadList takes its own.
  const int mine = ++generation_;
  Ref current = ref();
  std::exception_ptr failure;
  std::optional<MgmtProduct> reread;
  try {
    const std::shared_ptr<PosCatalogRepository> cache = current.read(posCatalogRepositoryProvider);
    // Reads the product here when the caller had no copy. If the cache has none either, reread
    // stays empty and the full reload follows.
    if (!cached) cached = co_await cache->getProductById(scope, QString::number(savedCode));
    if (cached && current.containerAlive()) {
      // Follows the same grouping rule as the full load, so a row replaced in place shows the
      // group that a reload would give it.
      QString group = kMgmtRootGroup;
      const QString categoryId = cached->categoryId.value_or(QString()).trimmed();
      if (!categoryId.isEmpty()) {
        for (const PosCategory& c : co_await cache->getCategories(scope)) {
          if (c.id == categoryId) group = c.name;
        }
      }
      reread = MgmtProductMapper::fromPosProduct(*cached, group);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current.containerAlive() || mine != generation_) co_return;
  const MgmtProduct& before = held->at(at);
  // The row may stay in place only if the fields that decide its position are unchanged. A new
  // price for Tea at sort order 3 is swapped in; renaming it to Chai could move it, so the list is
  // reloaded. A failed reread also ends here, and the full reload then decides what the caller
  // sees.
  if (failure || !reread || reread->code != savedCode || reread->name != before.name ||
      reread->sortOrder != before.sortOrder) {
    co_return co_await reloadList();
  }
  Products next = *held;
  next[at] = std::move(*reread);
  setState(AsyncValue<Products>::data(std::move(next)));
}

// Shows loading, brings the catalogue up to date when online, then reloads the list. Without a
// scope it goes straight to the local reload. Failures end up in the state instead of being
// thrown.
QCoro::Task<> MgmtProductsNotifier::refresh() {
  Ref current = ref();
  setState(AsyncValue<Products>::loading());
  try {
    if (scopeOf(current)) {
      auto& sync = current.notifier(posCatalogSyncProvider);
      bool refreshed = co_await sync.refreshFromApi();
      // The products-only refresh is tried when the full one reports no success; one success of
      // the two is enough.
      if (!refreshed) refreshed = co_await sync.refreshProductsFromApi();
      if (!current.containerAlive()) co_return;
      // When both attempts fail, the sync's own message becomes the error. If it left no message,
      // the flow carries on and shows what the cache holds.
      if (!refreshed) {
        const std::optional<QString> error = current.read(posCatalogSyncProvider).error;
        if (error && !error->isEmpty()) throw ProductsApiException(*error);
      }
      invalidateLists(current);
      current.invalidate(mgmtProductGroupsProvider);
    }
    co_await reloadList();
  } catch (...) {
    // Also receives what reloadList rethrows, and sets that same error again. Failures of the sync
    // steps get their error state here alone.
    if (current.containerAlive()) setState(AsyncValue<Products>::error(std::current_exception()));
  }
}

QCoro::Task<> MgmtProductsNotifier::syncWithCloud() { co_await refresh(); }

// Online, the back end's record is returned and the cache and lists are brought in line with it.
// Offline, the local store is changed and the product is looked up again by its code.
QCoro::Task<MgmtProduct> MgmtProductsNotifier::saveProduct(NewProductDraft draft, std::optional<qint64> editedCode) {
  Ref current = ref();
  if (const std::optional<CatalogScope> scope = scopeOf(current)) {
    const std::shared_ptr<ProductsApi> api = current.read(productsApiProvider);
    api->clearCache();
    MgmtProduct saved;
    if (editedCode) {
      saved = co_await api->updateProduct(draft, *editedCode);
    } else {
      saved = co_await api->createProduct(draft);
    }
    // The back end has already accepted the change here, so the record is returned even though
    // there are no lists left to update.
    if (!current.containerAlive()) co_return saved;
    // Only this product is fetched again into the cache; the save counts as done whatever that gives.
    std::vector<QString> ids{QString::number(saved.code)};
    // A changed code means two cached entries are affected. Editing 15 into 20 gives the ids 20
    // and 15, so the entry under the old code is looked at again as well.
    if (editedCode && *editedCode != saved.code) ids.push_back(QString::number(*editedCode));
    try {
      const std::shared_ptr<PosCatalogRepository> cache = current.read(posCatalogRepositoryProvider);
      co_await cache->refreshProductsByIds(*scope, api, ids);
    } catch (...) {
    }
    if (!current.containerAlive()) co_return saved;
    // The selling lists take the cache's copy of the product in its place (or are read again).
    auto listsFollowing = refreshPosCatalogListsFor(current, *scope, std::move(ids));
    const std::vector<Product> fresh = co_await std::move(listsFollowing);
    if (!current.containerAlive()) co_return saved;
    current.invalidate(mgmtProductGroupsProvider);
    std::optional<Product> cached;
    // The first entry is merely a candidate: reloadSavedProduct compares its code with the saved
    // one and reloads the whole list if they differ. An empty result makes it read the cache
    // itself.
    if (!fresh.empty()) cached = fresh.front();
    auto reloading = reloadSavedProduct(*scope, saved.code, editedCode, std::move(cached));
    co_await std::move(reloading);
    co_return saved;
  }
  const std::shared_ptr<MgmtProductRepository> store = current.read(mgmtProductRepositoryProvider);
  qint64 code = 0;
  if (editedCode) {
    store->updateProduct(*editedCode, draft);
    code = *editedCode;
    // A blank code in the draft keeps the edited one; otherwise the new code is what the lookup
    // below must search for. Editing 15 with the draft code " 42 " searches for 42.
    if (!draft.code.trimmed().isEmpty()) code = draft.code.trimmed().toLongLong();
  } else {
    code = store->addProduct(draft);
  }
  co_await reloadList();
  for (const MgmtProduct& p : store->getProducts()) {
    if (p.code == code) co_return p;
  }
  // Reached when the store lists no product under that code. The caller then gets a minimal record
  // with the code and name alone.
  MgmtProduct built;
  built.code = code;
  built.name = draft.name;
  co_return built;
}

// Sends the given order to the back end and then stores it in the cache. Positions start at 1 and
// follow the list as passed in.
QCoro::Task<> MgmtProductsNotifier::reorderProducts(QList<MgmtProduct> products) {
  if (products.isEmpty()) co_return;
  Ref current = ref();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) throw ProductsApiException(QStringLiteral("Connect online to reorder products."));
  std::vector<ProductOrderItem> items;
  std::vector<ProductSortOrder> orders;
  qint64 position = 0;
  for (const MgmtProduct& p : products) {
    ++position;
    // The back end is told the parent product's id if there is one, else the SKU id, else the
    // code, while the cache is keyed by the code. A row with code 31 and parent 7 in second place
    // sends id 7 with position 2 and stores "31" with position 2.
    qint64 id = p.code;
    if (p.parentProductId && *p.parentProductId >= 1) {
      id = *p.parentProductId;
    } else if (p.productSkuId && *p.productSkuId >= 1) {
      id = *p.productSkuId;
    }
    // A row without a positive id is left out of the request but still uses up its position and
    // keeps its cache entry, so the rows after it are not renumbered.
    if (id > 0) items.push_back({id, position});
    orders.push_back({QString::number(p.code), position});
  }
  // With nothing to send, the cached order is left alone too.
  if (items.empty()) co_return;
  const std::shared_ptr<ProductsApi> api = current.read(productsApiProvider);
  api->clearCache();
  co_await api->reorderProducts(std::move(items));
  if (!current.containerAlive()) co_return;
  // Written after the back end accepted the order. The reload below reads the cache, so without
  // this step it would show the old order again.
  co_await current.read(posCatalogRepositoryProvider)->updateProductSortOrders(*scope, std::move(orders));
  if (!current.containerAlive()) co_return;
  invalidateLists(current);
  current.invalidate(mgmtProductGroupsProvider);
  co_await reloadList();
}

const AsyncNotifierProvider<MgmtProductsNotifier> mgmtProductsProvider{
    {.name = QStringLiteral("mgmtProductsProvider"), .tag = tenantScope(TenantScoped::mgmtProducts)}};

// Groups.

QCoro::Task<QStringList> MgmtProductGroupsNotifier::build(Ref& ref) {
  (void)ref.watch(posCatalogSessionKeyProvider);
  Ref current = ref;
  if (const std::optional<CatalogScope> scope = scopeOf(current)) {
    co_await current.notifier(posCatalogSyncProvider).ensureCached();
    co_return co_await loadGroupNames(current, *scope);
  }
  // The local store supplies names alone, so a set left over from an online session must not mark
  // local groups as inactive.
  inactive_.clear();
  co_return current.read(mgmtProductGroupRepositoryProvider)->getChildGroups();
}

// Returns the category names in the cache's order and, as a side effect, renews the set behind
// isGroupActive. Inactive categories are requested too, since the back office must be able to
// enable them again.
QCoro::Task<QStringList> MgmtProductGroupsNotifier::loadGroupNames(Ref ref, CatalogScope scope) {
  const std::shared_ptr<PosCatalogRepository> cache = ref.read(posCatalogRepositoryProvider);
  std::vector<PosCategory> categories = co_await cache->getCategories(scope, true);
  if (!ref.containerAlive()) co_return QStringList();
  // An empty cache is filled from the back end once and then read again, so the names come in the
  // cache's order rather than the answer's.
  if (categories.empty()) {
    try {
      const std::vector<PosCategory> fetched = co_await ref.read(productsApiProvider)->fetchCategories(false);
      for (const PosCategory& c : fetched) co_await cache->upsertCategory(scope, c);
      categories = co_await cache->getCategories(scope, true);
      if (!fetched.empty() && ref.containerAlive()) invalidatePosCatalogLists(ref);
    } catch (...) {
      // A failed fetch gives an empty list of names, not an error state.
      categories.clear();
    }
  }
  QSet<QString> inactive;
  QStringList names;
  for (const PosCategory& c : categories) {
    // Names are the keys of this list and of the inactive set, so a category without one cannot be
    // shown or addressed.
    if (c.name.isEmpty()) continue;
    if (!c.isActive) inactive.insert(c.name);
    names.append(c.name);
  }
  // Replaced in one step after the reads, so the previous set keeps answering isGroupActive while
  // a load is waiting.
  inactive_ = inactive;
  co_return names;
}

// Publishes the names or the failure, and then throws the failure on, so an edit that ends with
// this reload reports it to its caller.
QCoro::Task<> MgmtProductGroupsNotifier::reloadList() {
  Ref current = ref();
  std::exception_ptr failure;
  QStringList loaded;
  try {
    if (const std::optional<CatalogScope> scope = scopeOf(current)) {
      loaded = co_await loadGroupNames(current, *scope);
    } else {
      inactive_.clear();
      loaded = current.read(mgmtProductGroupRepositoryProvider)->getChildGroups();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current.containerAlive()) co_return;
  setState(failure ? AsyncValue<QStringList>::error(failure) : AsyncValue<QStringList>::data(std::move(loaded)));
  if (failure) std::rethrow_exception(failure);
}

// Compares whole names without regard to letter case and without trimming, inactive categories
// included; the first match wins. Offline it finds nothing.
QCoro::Task<std::optional<PosCategory>> MgmtProductGroupsNotifier::findCategoryByName(QString name) {
  Ref current = ref();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) co_return std::nullopt;
  for (const PosCategory& c : co_await current.read(posCatalogRepositoryProvider)->getCategories(*scope, true)) {
    if (c.name.toLower() == name.toLower()) co_return c;
  }
  co_return std::nullopt;
}

// Creates the category when there is no previous name, otherwise edits the one found under it. The
// name goes to the back end, while the printer choice is written to the cache.
QCoro::Task<> MgmtProductGroupsNotifier::saveCategoryDetails(std::optional<QString> previousName,
                                                             std::optional<QString> kotPrinterId, QString newName) {
  Ref current = ref();
  std::optional<QString> printer;
  // A blank printer id counts as no printer.
  if (kotPrinterId && !kotPrinterId->trimmed().isEmpty()) printer = kotPrinterId->trimmed();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) {
    const auto store = current.read(mgmtProductGroupRepositoryProvider);
    if (previousName) {
      store->renameGroup(*previousName, newName);
    } else {
      store->addGroup(newName);
    }
    current.invalidate(mgmtProductsProvider);
    co_await reloadList();
    co_return;
  }
  const std::shared_ptr<ProductsApi> api = current.read(productsApiProvider);
  const std::shared_ptr<PosCatalogRepository> cache = current.read(posCatalogRepositoryProvider);
  if (!previousName) {
    const PosCategory created = co_await api->createCategory(newName);
    // Without a chosen printer the removal is stated outright through clearKotPrinterId, so a
    // printer already on the record does not survive.
    PosCategory stored = created.copyWith(printer ? PosCategoryChanges{.kotPrinterId = printer}
                                                  : PosCategoryChanges{.clearKotPrinterId = true});
    co_await cache->upsertCategory(*scope, stored, true);
  } else {
    const std::optional<PosCategory> found = co_await findCategoryByName(*previousName);
    if (!found) throw ProductsApiException(QStringLiteral("Category not found."));
    PosCategory copy = found->copyWith(printer ? PosCategoryChanges{.kotPrinterId = printer}
                                               : PosCategoryChanges{.clearKotPrinterId = true});
    // When just the printer changed, the back end is not called. The comparison is exact, so
    // changing tea to Tea does count as a rename.
    if (newName != *previousName) {
      const PosCategory answer = co_await api->updateCategory(found->id, newName);
      // The answer may be sparse, so blank or missing values keep what the cache knew. With 12
      // products cached, an answer with a count of 0 leaves 12.
      copy.name = answer.name.isEmpty() ? newName : answer.name;
      if (answer.nameEn) copy.nameEn = answer.nameEn;
      if (answer.nameAr) copy.nameAr = answer.nameAr;
      copy.isActive = answer.isActive;
      if (answer.productsCount >= 1) copy.productsCount = answer.productsCount;
      if (answer.sortOrder >= 1) copy.sortOrder = answer.sortOrder;
    }
    // The printer chosen here, or none, replaces the cached one.
    co_await cache->upsertCategory(*scope, copy, true);
    // Product rows carry their category's name, so a rename makes the loaded list out of date.
    current.invalidate(mgmtProductsProvider);
  }
  if (!current.containerAlive()) co_return;
  invalidatePosCatalogLists(current);
  // The names may stay as they were while the printer changed: the labels are worked out again.
  current.invalidate(categoryKotPrinterLabelsProvider);
  co_await reloadList();
}

QCoro::Task<> MgmtProductGroupsNotifier::reorderGroups(QStringList names) {
  if (names.isEmpty()) co_return;
  Ref current = ref();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) throw ProductsApiException(QStringLiteral("Connect online to reorder categories."));
  const std::shared_ptr<PosCatalogRepository> cache = current.read(posCatalogRepositoryProvider);
  QHash<QString, PosCategory> byName;
  // Keyed by lower-case name, so letter case in the given names does not matter. If two categories
  // share a name, the later one is used.
  for (const PosCategory& c : co_await cache->getCategories(*scope, true)) byName.insert(c.name.toLower(), c);
  std::vector<CategoryOrderItem> items;
  std::vector<PosCategory> updated;
  qint64 position = 0;
  for (const QString& name : names) {
    // Counted before the lookup, so an unknown name leaves a gap instead of moving the rest. For
    // Tea, Ghost, Cake with no Ghost cached, Tea gets 1 and Cake gets 3.
    ++position;
    const auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd()) continue;
    items.push_back({it->id, position});
    PosCategory copy = *it;
    copy.sortOrder = position;
    // These records carry no printer, and the upsert below omits the flag with which
    // saveCategoryDetails replaces the cached one.
    copy.kotPrinterId.reset();
    updated.push_back(copy);
  }
  if (items.empty()) co_return;
  // Comes before the cache writes, so a refused order leaves the cached one in force.
  co_await current.read(productsApiProvider)->reorderCategories(std::move(items));
  for (const PosCategory& c : updated) co_await cache->upsertCategory(*scope, c);
  if (!current.containerAlive()) co_return;
  invalidatePosCatalogLists(current);
  current.invalidate(mgmtProductsProvider);
  co_await reloadList();
}

// Works online only, and refuses the root group before anything is read, since that name stands
// for products without a category rather than for a category.
QCoro::Task<> MgmtProductGroupsNotifier::setGroupActive(QString name, bool active) {
  if (name == kMgmtRootGroup) throw std::invalid_argument("Cannot change the root group");
  Ref current = ref();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) throw ProductsApiException(QStringLiteral("Connect online to enable or disable categories."));
  const std::optional<PosCategory> found = co_await findCategoryByName(name);
  if (!found) throw ProductsApiException(QStringLiteral("Category not found."));
  const std::shared_ptr<ProductsApi> api = current.read(productsApiProvider);
  PosCategory answer;
  if (active) {
    answer = co_await api->enableCategory(found->id);
  } else {
    answer = co_await api->disableCategory(found->id, found->name);
  }
  // Starts from the cached record and takes over just the filled-in parts of the answer, so a
  // sparse answer does not wipe names, counts or sort order.
  PosCategory record = *found;
  if (!answer.id.isEmpty()) record.id = answer.id;
  if (!answer.name.isEmpty()) record.name = answer.name;
  if (answer.nameEn) record.nameEn = answer.nameEn;
  if (answer.nameAr) record.nameAr = answer.nameAr;
  // Taken from the request, not from the answer, whose flag is ignored.
  record.isActive = active;
  if (answer.productsCount >= 1) record.productsCount = answer.productsCount;
  if (answer.sortOrder >= 1) record.sortOrder = answer.sortOrder;
  record.kotPrinterId.reset();
  co_await current.read(posCatalogRepositoryProvider)->upsertCategory(*scope, record);
  if (!current.containerAlive()) co_return;
  invalidatePosCatalogLists(current);
  // Products are grouped under active categories, so this switch moves rows: after Drinks is
  // disabled, its products appear under the root group, and they return once it is enabled.
  current.invalidate(mgmtProductsProvider);
  co_await reloadList();
}

// Unlike reordering or switching, this also works offline, on the local store.
QCoro::Task<> MgmtProductGroupsNotifier::deleteGroup(QString name) {
  if (name == kMgmtRootGroup) throw std::invalid_argument("Cannot delete the root group");
  Ref current = ref();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) {
    current.read(mgmtProductGroupRepositoryProvider)->deleteGroup(name);
  } else {
    const std::optional<PosCategory> found = co_await findCategoryByName(name);
    if (!found) throw ProductsApiException(QStringLiteral("Category not found."));
    co_await current.read(productsApiProvider)->deleteCategory(found->id);
    // The cached category goes only after the back end has deleted it; a failure there leaves both
    // the cache and the list as they were.
    co_await current.read(posCatalogRepositoryProvider)->deleteCategory(*scope, found->id);
    if (!current.containerAlive()) co_return;
    invalidatePosCatalogLists(current);
  }
  current.invalidate(mgmtProductsProvider);
  co_await reloadList();
}

// Tells whether another category already uses the name, ignoring letter case and the spaces around
// the wanted name. Inactive categories count as well.
QCoro::Task<bool> MgmtProductGroupsNotifier::nameExists(QString name, std::optional<QString> excluding) {
  Ref current = ref();
  const std::optional<CatalogScope> scope = scopeOf(current);
  if (!scope) co_return current.read(mgmtProductGroupRepositoryProvider)->groupNameExists(name, excluding);
  const QString wanted = name.trimmed().toLower();
  for (const PosCategory& c : co_await current.read(posCatalogRepositoryProvider)->getCategories(*scope, true)) {
    if (c.name.toLower() != wanted) continue;
    // The excluded name must match exactly, which lets a category change its own letter case:
    // renaming Tea to TEA with Tea excluded reports no clash.
    if (excluding && c.name == *excluding) continue;
    co_return true;
  }
  co_return false;
}

const AsyncNotifierProvider<MgmtProductGroupsNotifier> mgmtProductGroupsProvider{
    {.name = QStringLiteral("mgmtProductGroupsProvider"), .tag = tenantScope(TenantScoped::mgmtProductGroups)}};

// Searches from the most specific key to the least: the id as given, the normalised id, the group
// name, the all-printers label, then the default. Ids come first because two categories may share
// a name, and the map then holds one label for it.
QString kotPrinterLabelForProduct(const std::optional<QString>& categoryId, const QString& group,
                                  const QHash<QString, QString>& labels, const QString& defaultLabel) {
  const QString id = categoryId.value_or(QString()).trimmed();
  // The texts "null" and "0" are treated as no category, like a blank id.
  const bool idCounts = !id.isEmpty() && id != QStringLiteral("null") && id != QStringLiteral("0");
  const QString g = group.trimmed();
  const bool groupCounts =
      !g.isEmpty() && g != kMgmtRootGroup && g.compare(QStringLiteral("ungrouped"), Qt::CaseInsensitive) != 0;
  const QString all = QStringLiteral("__all__");
  // With neither a usable id nor a real group there is no category to look up, so the all-printers
  // label applies at once.
  if (!idCounts && !groupCounts) return labels.contains(all) ? labels.value(all) : defaultLabel;
  // An empty label counts as missing here, so the search goes on to the next key.
  if (idCounts && !labels.value(QStringLiteral("id:") + id).isEmpty()) return labels.value(QStringLiteral("id:") + id);
  const QString normalised = idCounts ? CategoryKotRouting::normalizeId(id) : QString();
  if (!normalised.isEmpty() && !labels.value(QStringLiteral("id:") + normalised).isEmpty()) {
    return labels.value(QStringLiteral("id:") + normalised);
  }
  if (!labels.value(g).isEmpty()) return labels.value(g);
  if (labels.contains(all)) return labels.value(all);
  return defaultLabel;
}

QString allKotPrintersLabel(const PrinterFacade& printers) {
  QStringList names;
  for (const SavedPrinterDevice& printer : printers.resolveKitchenTargets()) names << printer.displayName;
  return names.isEmpty() ? QStringLiteral("\u2014") : names.join(QStringLiteral(", "));
}

namespace {

QCoro::Task<QHash<QString, QString>> loadCategoryKotPrinterLabels(Ref& ref) {
  (void)ref.watch(mgmtProductGroupsProvider);
  (void)ref.watch(posCatalogSessionKeyProvider);
  const std::shared_ptr<SessionStorage> session = ref.read(sessionStorageProvider);
  const std::shared_ptr<PrinterFacade> printers = ref.read(printerFacadeProvider);
  // Must finish before the printer lookups below, which would otherwise work on printers not yet
  // loaded.
  co_await printers->ensureLoaded();
  QHash<QString, QString> labels;
  // A container that went away while the printers loaded wants no labels (and its cache may be gone).
  if (!ref.containerAlive() || !ref.mounted()) co_return labels;
  // Worked out after the await, so it reflects the session as it is once the printers are loaded.
  const std::optional<CatalogScope> scope = mgmtOnlineScope(*session);
  if (!scope) co_return labels;
  const std::shared_ptr<PosCatalogRepository> cache = ref.read(posCatalogRepositoryProvider);
  const QString all = allKotPrintersLabel(*printers);
  labels.insert(QStringLiteral("__all__"), all);
  for (const PosCategory& c : co_await cache->getCategories(*scope, true)) {
    // Starts from the all-printers label, which also remains when a saved printer id no longer
    // matches a known device.
    QString label = all;
    const QString printerId = c.kotPrinterId.value_or(QString()).trimmed();
    if (!printerId.isEmpty()) {
      if (const std::optional<SavedPrinterDevice> printer = printers->findDeviceById(printerId)) {
        label = printer->displayName;
      }
    }
    if (!c.name.isEmpty()) labels.insert(c.name, label);
    const QString normalised = CategoryKotRouting::normalizeId(c.id);
    if (!normalised.isEmpty()) labels.insert(QStringLiteral("id:") + normalised, label);
    // The trimmed id is stored beside the normalised one, so kotPrinterLabelForProduct can find
    // the category by either form.
    if (!c.id.trimmed().isEmpty()) labels.insert(QStringLiteral("id:") + c.id.trimmed(), label);
  }
  co_return labels;
}

}  // namespace

// Runs again when the groups or the session key change, and when saveCategoryDetails invalidates
// it after a printer choice.
const FutureProvider<QHash<QString, QString>> categoryKotPrinterLabelsProvider{
    loadCategoryKotPrinterLabels, {.name = QStringLiteral("categoryKotPrinterLabelsProvider")}};

}  // namespace orvo
