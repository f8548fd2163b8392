#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/addon_group.h"
#include "core/models/pos_category.h"
#include "core/models/product.h"
#include "core/repositories/product_completion.h"

namespace orvo {

class AddonGroupsApi;
class PosCatalogDatabase;
class ProductsApi;
class SqliteDatabase;

// One packaging sold on one cart line.
struct SoldPackaging {
  qint64 packagingId = 0;
  double quantity = 0;
};

// A product's new place in the product order.
struct ProductSortOrder {
  QString productId;
  qint64 sortOrder = 0;
};

// The selling screen's local source of one scope's products, categories and add-on groups: filled from
// the back end in one transaction per synchronisation, read offline, and patched after sales and edits.
//
// Every product read or written is completed with the scope's cached add-on catalogue and tax codes
// (product_completion.h). The scope is always the caller's; the back-end clients fetch for the company
// and branch selected in the session, which the callers pass as that scope. Database failures reach the
// caller; nothing here holds state between calls.
//
// The repository is a handle on the shared database. A call that goes on after an await works through a
// copy of it (`self`), so it finishes even when the repository it was called on is released meanwhile.
class PosCatalogRepository {
public:
  explicit PosCatalogRepository(std::shared_ptr<PosCatalogDatabase> database);

  // Reads.

  // The scope's products by sort order, then name: only those without a category when
  // `uncategorizedOnly`, else only those of `categoryId` when it is given and not empty.
  QCoro::Task<std::vector<Product>> getProducts(CatalogScope scope, std::optional<QString> categoryId = std::nullopt,
                                                bool uncategorizedOnly = false);
  // Nothing for a blank id (without opening the database) or an id the scope does not have.
  QCoro::Task<std::optional<Product>> getProductById(CatalogScope scope, QString productId);
  // By sort order, then name; the active ones only unless `includeInactive`.
  QCoro::Task<std::vector<PosCategory>> getCategories(CatalogScope scope, bool includeInactive = false);
  QCoro::Task<AddonGroupsById> getAddonCatalog(CatalogScope scope);
  // The add-on catalogue's groups by name.
  QCoro::Task<std::vector<AddonGroup>> getAddonGroups(CatalogScope scope);
  // Whether the scope's catalogue was synchronised (of any kind) since the cache was last emptied.
  QCoro::Task<bool> hasCache(CatalogScope scope);
  // The instant of the last synchronisation; nothing when there was none or its stamp does not read.
  QCoro::Task<std::optional<QDateTime>> lastSyncedAt(CatalogScope scope);
  QCoro::Task<qint64> countProductsForCategory(CatalogScope scope, QString categoryId);
  // Cached, and every active category that announces products has at least that many cached.
  QCoro::Task<bool> isCatalogComplete(CatalogScope scope);

  // Synchronisation: everything is fetched first, then written in one transaction, so a failed fetch or
  // a process that stops half-way leaves the previous catalogue whole.

  // Replaces the scope's categories, products and add-on groups with the back end's and stamps the
  // catalogue. Without an add-on groups client the catalogue counts as empty; when fetching the groups
  // fails, the scope's cached groups are kept and complete the products instead.
  QCoro::Task<> syncFromApi(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                            std::shared_ptr<AddonGroupsApi> addonGroups);
  // The same for products and add-on groups only: the cached active categories stand in for fetched ones
  // and stay as they are, and the products client keeps its category list.
  QCoro::Task<> syncProductsOnly(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                 std::shared_ptr<AddonGroupsApi> addonGroups);
  // Replaces the scope's add-on groups with every group of the back end (disabled ones too) and stamps
  // the catalogue. Fails without writing when the fetch fails.
  QCoro::Task<> syncAddonGroupsOnly(CatalogScope scope, std::shared_ptr<AddonGroupsApi> addonGroups);

  // Targeted updates; none of them stamps the catalogue.

  // Writes the products, completed, replacing rows with the same id. An empty list opens nothing.
  QCoro::Task<> upsertProducts(CatalogScope scope, std::vector<Product> products);
  // Fetches each id once (trimmed, blanks dropped, first occurrence kept), one after the other, and
  // writes those the back end gave; a failed fetch is passed over. Answers how many were written.
  QCoro::Task<int> refreshProductsByIds(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                        std::vector<QString> productIds);
  // The product to put in the cart: the cached product completed, or, when it lacks its add-on groups or
  // (with `refreshPackagingsIfEmpty`, for goods) its packagings, the back end's copy, which is also
  // written to the cache when it carries anything worth keeping. Never fails because of the back end.
  QCoro::Task<Product> resolveProductForPos(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                            Product product, bool refreshPackagingsIfEmpty);
  // Lowers the cached packaging stock of each product sold, in the order given; products that are not
  // cached or have no packagings are passed over.
  QCoro::Task<> deductPackagingStockAfterSale(CatalogScope scope,
                                              std::vector<std::pair<QString, std::vector<SoldPackaging>>> sold);
  // Writes the category; one without a kitchen printer keeps the printer its cached row (or the device's
  // kept choice) names, unless `replaceKotPrinter` is set: then the category's own printer (or none) is
  // written as it is. A printer written is kept as the device's choice, which a sign-out keeps.
  QCoro::Task<> upsertCategory(CatalogScope scope, PosCategory category, bool replaceKotPrinter = false);
  // Removes the category and the kitchen printer chosen for it.
  QCoro::Task<> deleteCategory(CatalogScope scope, QString categoryId);
  QCoro::Task<> deleteAddonGroup(CatalogScope scope, qint64 groupId);
  // Sets the sort order of each listed product row, in one transaction; unknown ids change nothing.
  QCoro::Task<> updateProductSortOrders(CatalogScope scope, std::vector<ProductSortOrder> orders);

private:
  // What a synchronisation writes besides the products.
  enum class SyncKind { full, productsOnly };
  QCoro::Task<> syncProducts(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                             std::shared_ptr<AddonGroupsApi> addonGroups, SyncKind kind);
  QCoro::Task<std::vector<Product>> collectProductsForSync(std::shared_ptr<ProductsApi> products,
                                                           AddonGroupsById catalogue,
                                                           std::vector<PosCategory> categories);
  QCoro::Task<std::pair<AddonGroupsById, TaxRatesByCode>> completionData(CatalogScope scope);

  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo
