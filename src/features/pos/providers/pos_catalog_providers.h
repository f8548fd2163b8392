#pragma once

// The catalogue of the selling screens: products and categories are always read from the local cache,
// and the cache is filled from the back end behind them, one load per branch at a time.
//
// The list providers read the cache of the branch of the session key and start (without waiting) a load
// when the cache is missing or holds fewer products than its categories announce; a successful load
// rebuilds every list from the fresh cache. The search text, search mode and selected category are set
// by the screens directly (notifier(...).setState); the filtered lists combine them.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/providers/tenant_scope.h"
#include "core/search/product_search_mode.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_product_list.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/async_notifier_provider.h"
#include "platform/reactive/notifier_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class PosCatalogRepository;

namespace providers {
std::shared_ptr<PosCatalogRepository> buildPosCatalogRepository(Ref& ref);
}  // namespace providers

// Over the one catalogue database (posCatalogDatabaseProvider).
extern const Provider<std::shared_ptr<PosCatalogRepository>> posCatalogRepositoryProvider;

struct PosCatalogSyncState {
  bool isSyncing = false;
  std::optional<QString> error;           // the last failed load's message as users see it
  std::optional<QDateTime> lastSyncedAt;  // when the branch's cache was last filled

  // The time is always kept; clearError wins over error.
  PosCatalogSyncState copyWith(bool syncing, std::optional<QString> error = std::nullopt, bool clearError = false) const;

  bool operator==(const PosCatalogSyncState&) const = default;
};

class PosCatalogSyncNotifier : public Notifier<PosCatalogSyncState> {
public:
  // Listens to the session key (without rebuilding): a new key forgets the loads in flight and the
  // branches already reloaded once.
  PosCatalogSyncState build(Ref& ref) override;

  // ensureCachedFor for the branch of the session key; nothing without one.
  QCoro::Task<> ensureCached();
  // Loads the branch's catalogue unless its cache is complete, or incomplete but already reloaded once
  // since the session key last changed. Callers asking at once share one load. A failed load ends
  // normally (its message stands in the state); a failure of the cache checks reaches the caller.
  QCoro::Task<> ensureCachedFor(QString companyId, QString branchId);
  // A full reload of the session key's branch; false without one.
  QCoro::Task<bool> refreshFromApi();
  // A full reload now, beside any load in flight; true when it succeeded.
  QCoro::Task<bool> refreshFromApiFor(QString companyId, QString branchId);
  // Products and add-on groups only, for the session key's branch.
  QCoro::Task<bool> refreshProductsFromApi();
  // Add-on groups only, for the session key's branch.
  QCoro::Task<bool> refreshAddonGroupsFromApi();
  // Loads the add-on groups once when the branch has no catalogue cache at all; failures are swallowed.
  QCoro::Task<> ensureAddonGroupsCachedFor(QString companyId, QString branchId);

private:
  enum class LoadKind { full, productsOnly, addonGroupsOnly };

  // The loads in flight and the branches reloaded once; shared with the loads, which may end after
  // this notifier's build (or its container) is gone.
  struct Bookkeeping {
    struct Load {
      int id = 0;
      SharedTask<void> task;
    };
    QHash<QString, Load> inFlight;
    QSet<QString> resyncedKeys;
    int nextLoadId = 0;
  };

  SharedTask<void> registeredLoad(const QString& key, CatalogScope scope, LoadKind kind);
  QCoro::Task<void> runLoad(CatalogScope scope, LoadKind kind, bool invalidateLists);
  QCoro::Task<bool> refreshOnce(std::optional<CatalogScope> scope, LoadKind kind);
  static QCoro::Task<void> forgetWhenDone(std::shared_ptr<Bookkeeping> books, QString key, int id,
                                          QCoro::Task<void> load);

  std::shared_ptr<Bookkeeping> books_ = std::make_shared<Bookkeeping>();
};

extern const NotifierProvider<PosCatalogSyncNotifier> posCatalogSyncProvider;

// The lists read from the cache of the session key's branch (see the header comment).
class PosCategoriesNotifier : public AsyncNotifier<std::vector<PosCategory>> {
public:
  QCoro::Task<std::vector<PosCategory>> build(Ref& ref) override;

private:
  std::optional<QString> sessionKey_;
};

// The products a back-office save just stored in the cache, as the cache now gives them, for the loaded
// product lists to take in their places (see refreshPosCatalogListsFor). Each publication has its own number.
struct PosSavedProducts {
  int sequence = 0;
  CatalogScope scope;
  std::vector<Product> products;

  bool operator==(const PosSavedProducts& other) const { return sequence == other.sequence; }
};

class PosSavedProductsNotifier : public Notifier<PosSavedProducts> {
public:
  PosSavedProducts build(Ref&) override { return {}; }
  void publish(CatalogScope scope, std::vector<Product> products);
};

extern const NotifierProvider<PosSavedProductsNotifier> posSavedProductsProvider;

// A product list read from the cache of one scope. While a build's list stands, products saved in that
// scope (posSavedProductsProvider) take their places in it when nothing else of the list changes: each is
// listed once, in a list it still belongs to, under the same name and sort order (the cache's order), or is
// not listed and does not belong. Otherwise, or while the list is still loading, it is read again.
class PosProductListNotifier : public AsyncNotifier<PosProductList> {
protected:
  // Until this build ends; `belongs` tells whether a product of the scope is one of this list's.
  void followSavedProducts(Ref& ref, CatalogScope scope, std::function<bool(const Product&)> belongs);

  std::optional<QString> sessionKey_;
};

class PosAllProductsNotifier : public PosProductListNotifier {
public:
  QCoro::Task<PosProductList> build(Ref& ref) override;
};

// The filling-station layout's products: all cached products, exactly as posAllProductsProvider.
class GasStationProductsNotifier : public PosAllProductsNotifier {};

class PosUncategorizedProductsNotifier : public PosProductListNotifier {
public:
  QCoro::Task<PosProductList> build(Ref& ref) override;
};

// The products of the selected category; empty while none is selected.
class PosProductsNotifier : public PosProductListNotifier {
public:
  QCoro::Task<PosProductList> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<PosCategoriesNotifier> posCategoriesProvider;
extern const AsyncNotifierProvider<PosUncategorizedProductsNotifier> posUncategorizedProductsProvider;
extern const AsyncNotifierProvider<PosAllProductsNotifier> posAllProductsProvider;
extern const AsyncNotifierProvider<PosProductsNotifier> posProductsProvider;
extern const AsyncNotifierProvider<GasStationProductsNotifier> gasStationProductsProvider;

// The product search text; emptied when the session key changes.
class PosSearchQueryNotifier : public Notifier<QString> {
public:
  QString build(Ref& ref) override;
};

// The search mode; outlives session changes and the tenant reset.
class PosSearchModeNotifier : public Notifier<ProductSearchMode> {
public:
  ProductSearchMode build(Ref&) override { return ProductSearchMode::wildcard; }
};

// The selected category id, none when all products are shown; cleared when the session key changes.
class SelectedPosCategoryNotifier : public Notifier<std::optional<QString>> {
public:
  std::optional<QString> build(Ref& ref) override;
};

extern const NotifierProvider<PosSearchQueryNotifier> posSearchQueryProvider;
extern const NotifierProvider<PosSearchModeNotifier> posSearchModeProvider;
extern const NotifierProvider<SelectedPosCategoryNotifier> selectedPosCategoryIdProvider;

// The products of a list that match the search text in the search mode, in list order; the whole list
// for a blank text (the same list, not a copy). Loading and error states of the list pass through.
std::vector<Product> filterPosProducts(const std::vector<Product>& products, const QString& query,
                                       ProductSearchMode mode);
PosProductList filterPosProducts(const PosProductList& products, const QString& query, ProductSearchMode mode);

namespace providers {
AsyncValue<PosProductList> filterPosProductsOf(Ref& ref, const AsyncProviderBase<PosProductList>& source);
}  // namespace providers

extern const Provider<AsyncValue<PosProductList>> filteredPosProductsProvider;
extern const Provider<AsyncValue<PosProductList>> filteredPosAllProductsProvider;

// Rebuilds the category and product lists from the cache (the filtered lists follow).
void invalidatePosCatalogLists(Ref& ref);
void invalidatePosCatalogLists(ProviderContainer& container);

// After the cache took fresh rows of `productIds` (a back-office save): each loaded product list takes the
// cache's products of those ids in their places when nothing else of the list changes (the same group,
// name and sort order, listed once); a list that would change otherwise, or is still loading, is read again
// from the cache, as are the categories. Without a product list loaded nothing is read. Gives the products as
// the cache now holds them, in the order of the ids; none when the cache misses one of them.
QCoro::Task<std::vector<Product>> refreshPosCatalogListsFor(Ref ref, CatalogScope scope,
                                                            std::vector<QString> productIds);

}  // namespace orvo
