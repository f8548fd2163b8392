// The writes of the catalogue repository: synchronisation from the back end and targeted updates.
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/models/packaging_stock.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/catalog_rows.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/repositories/sql_columns.h"
#include "core/services/addon_groups_api.h"
#include "core/services/products_api.h"
#include "platform/async/pool_chunks.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

Q_LOGGING_CATEGORY(lcCatalogSync, "orvo.catalog")

using catalog_queries::bindScope;
using catalog_queries::cacheStampNow;
using catalog_queries::deleteScopeRows;

// Products made into rows a chunk at a time on the thread pool, while the rows made so far are written.
constexpr std::size_t kRowsPerChunk = 1024;

// Works on its own products and its own codec, so chunks converted at the same time share only the
// read-only catalogue and tax rates. Each product is moved into its completion, and the rows come
// out in the order of the products.
std::vector<ProductRow> rowsOf(const CatalogScope& scope, std::vector<Product> products,
                               const AddonGroupsById& catalogue, const TaxRatesByCode& rates) {
  std::vector<ProductRow> rows;
  rows.reserve(products.size());
  ProductRowCodec codec;
  for (Product& product : products) {
    rows.push_back(codec.toRow(scope, completeProduct(std::move(product), catalogue, rates)));
  }
  return rows;
}

using CompletionData = std::pair<AddonGroupsById, TaxRatesByCode>;

// Completes the products, makes them into rows and inserts them, in their order. Runs on the database
// worker, inside the caller's transaction.
void insertProducts(SQLite::Database& db, const CatalogScope& scope, std::vector<Product> products,
                    const std::shared_ptr<const CompletionData>& completion) {
  PoolChunks<std::vector<ProductRow>> chunks;
  // Cuts the list into half-open ranges, the last one shortened by the min: 2500 products give
  // 0-1024, 1024-2048 and 2048-2500. An empty list starts no chunk and inserts nothing.
  for (std::size_t begin = 0; begin < products.size(); begin += kRowsPerChunk) {
    const auto end = products.begin() + static_cast<std::ptrdiff_t>(std::min(products.size(), begin + kRowsPerChunk));
    std::vector<Product> part(std::make_move_iterator(products.begin() + static_cast<std::ptrdiff_t>(begin)),
                              std::make_move_iterator(end));
    // Each job owns its products and a copy of the scope, and its share in `completion` keeps the
    // catalogue and the rates alive while it runs.
    chunks.start([scope, part = std::move(part), completion]() mutable {
      return rowsOf(scope, std::move(part), completion->first, completion->second);
    });
  }
  SQLite::Statement insert(db, catalog_sql::kInsertProduct);
  chunks.takeEach([&insert](std::vector<ProductRow> rows) {
    for (const ProductRow& row : rows) {
      catalog_sql::bindProductRow(insert, row);
      insert.exec();
      // SQLite refuses new bindings on a statement that was stepped and not reset, so the reset
      // has to come before the next row is bound.
      insert.reset();
    }
  });
}

// Clears nothing itself: the synchronisations that call it delete the scope's old groups first, in
// the same transaction. An empty catalogue therefore leaves the scope without groups.
void insertAddonGroups(SQLite::Database& db, const CatalogScope& scope, const AddonGroupsById& catalogue) {
  SQLite::Statement insert(db, catalog_sql::kInsertAddonGroup);
  for (const auto& [id, group] : catalogue) {
    catalog_sql::bindAddonGroupRow(insert, addonGroupToRow(scope, group));
    insert.exec();
    insert.reset();
  }
}

// The products collected for a synchronisation, each id once, in the order first met.
class CollectedProducts {
public:
  // Adds a product or merges it with the copy collected earlier under the same id. The product's
  // own category wins; `categoryId`, the category it was fetched for, only fills a missing or
  // empty one. A product without an id is dropped, since nothing could tell it from another.
  void add(Product product, const std::optional<QString>& categoryId) {
    if (product.id.isEmpty()) return;
    if (!product.categoryId || product.categoryId->isEmpty()) {
      const QString given = categoryId ? categoryId->trimmed() : QString();
      if (!given.isEmpty()) product.categoryId = given;
    }
    const auto found = index_.constFind(product.id);
    if (found == index_.constEnd()) {
      // The category is counted and the index noted before the push: the move empties `product`,
      // and the size before the push is the position the product is about to get.
      countCategory(product.categoryId, +1);
      index_.insert(product.id, products_.size());
      products_.push_back(std::move(product));
      return;
    }
    // The later copy replaces the earlier one at its old position but inherits what it lacks. An
    // earlier sort order of 5 survives a later 0, and groups or group ids survive an empty list.
    // Other fields are taken from the later copy, even when they are empty.
    Product& earlier = products_[*found];
    if (!product.categoryId) product.categoryId = earlier.categoryId;
    if (product.sortOrder <= 0) product.sortOrder = earlier.sortOrder;
    if (product.addonGroups.empty()) product.addonGroups = earlier.addonGroups;
    if (product.addonGroupIds.empty()) product.addonGroupIds = earlier.addonGroupIds;
    // Moves the product's count from its old category to its new one, while both ids can still be
    // read. If the only product of A comes back under B, A falls from 1 to 0 and B rises to 1, so
    // `hasCategory` answers no for A again.
    countCategory(earlier.categoryId, -1);
    countCategory(product.categoryId, +1);
    earlier = std::move(product);
  }

  // Whether a collected product has exactly this category id.
  bool hasCategory(const QString& categoryId) const { return categoryCounts_.value(categoryId) > 0; }

  // Sorts by sort order, then name; the stable sort leaves products equal in both in the order
  // first met. It has to be the last call, because sorting and moving the list out make the
  // positions in `index_` meaningless.
  std::vector<Product> take() {
    std::stable_sort(products_.begin(), products_.end(), [](const Product& a, const Product& b) {
      if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
      return a.name < b.name;
    });
    return std::move(products_);
  }

private:
  // A product without a category is not counted. A category seen for the first time starts from 0,
  // and one whose count is back at 0 is treated like one never seen.
  void countCategory(const std::optional<QString>& categoryId, int delta) {
    if (categoryId) categoryCounts_[*categoryId] += delta;
  }

  std::vector<Product> products_;
  // Position in `products_` by product id; it holds because products are only appended or replaced
  // in place until `take`.
  QHash<QString, std::size_t> index_;
  QHash<QString, int> categoryCounts_;
};

// The kitchen printer of a category is this device's own choice and never comes from the back end. The
// cached categories name it, and so does the device's own table, which a sign-out keeps: by category id,
// the printers the scope's cached categories name, completed by the kept choices.
QHash<QString, QString> storedKotPrinters(SQLite::Database& c, const CatalogScope& scope) {
  // The order of the two queries sets the precedence, because a printer already found is not
  // overwritten. If the category row names "7" and the kept choice is "9", the answer is "7"; if
  // the row's printer is blank, it is skipped and "9" is used.
  QHash<QString, QString> printers;
  for (const char* statement :
       {"SELECT id, kot_printer_id FROM pos_categories WHERE company_id = ? AND branch_id = ?",
        "SELECT category_id, kot_printer_id FROM pos_category_device_prefs WHERE company_id = ? AND branch_id = ?"}) {
    SQLite::Statement query(c, statement);
    bindScope(query, scope);
    while (query.executeStep()) {
      const QString printer = sql::text(query, 1).trimmed();
      if (!printer.isEmpty() && !printers.contains(sql::text(query, 0))) printers.insert(sql::text(query, 0), printer);
    }
  }
  return printers;
}

// Keeps the category's kitchen printer as this device's choice; no printer forgets the choice.
void rememberKotPrinter(SQLite::Database& c, const CatalogScope& scope, const QString& categoryId,
                        const std::optional<QString>& printer) {
  // A missing printer and one of blanks only are treated alike: both delete the kept row, so the
  // table holds no blank choice written from here.
  const QString chosen = printer.value_or(QString()).trimmed();
  if (chosen.isEmpty()) {
    SQLite::Statement forget(
        c, "DELETE FROM pos_category_device_prefs WHERE company_id = ? AND branch_id = ? AND category_id = ?");
    bindScope(forget, scope);
    // `bindScope` fills the first two parameters with the company and the branch, so the
    // statement's own values start at 3.
    sql::bindText(forget, 3, categoryId);
    forget.exec();
    return;
  }
  SQLite::Statement keep(c,
                         "INSERT OR REPLACE INTO pos_category_device_prefs "
                         "(company_id, branch_id, category_id, kot_printer_id) VALUES (?, ?, ?, ?)");
  bindScope(keep, scope);
  sql::bindText(keep, 3, categoryId);
  sql::bindText(keep, 4, chosen);
  keep.exec();
}

}  // namespace

// Reads the add-on groups and the tax rates in a single database call, so both come from the same
// visit to the database. The callers await it on their own copy of the repository.
QCoro::Task<std::pair<AddonGroupsById, TaxRatesByCode>> PosCatalogRepository::completionData(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    return std::make_pair(catalog_queries::addonCatalog(c, scope), catalog_queries::taxRates(c, scope));
  });
  co_return co_await std::move(call);
}

// Asks for the whole product list first, then once more for each active category that no collected
// product names. With active categories A, B and C and a list covering A and B, only C costs
// another request. A failing request ends the whole collection, before the caller has written
// anything.
QCoro::Task<std::vector<Product>> PosCatalogRepository::collectProductsForSync(std::shared_ptr<ProductsApi> products,
                                                                              AddonGroupsById catalogue,
                                                                              std::vector<PosCategory> categories) {
  CollectedProducts collected;
  for (Product& product : co_await products->fetchPosProducts(catalogue)) collected.add(std::move(product), {});
  for (const PosCategory& category : categories) {
    const QString id = category.id.trimmed();
    // The trimmed id is only used for the checks. `hasCategory` is asked anew each time, so a
    // category that gained products from an earlier request in this loop is skipped as well.
    if (!category.isActive || id.isEmpty() || collected.hasCategory(id)) continue;
    // A product the general list gave without a category can come back here and take this one, as
    // `add` merges the two copies.
    for (Product& product : co_await products->fetchPosProducts(catalogue, category.id)) {
      collected.add(std::move(product), category.id);
    }
  }
  co_return collected.take();
}

QCoro::Task<> PosCatalogRepository::syncFromApi(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                                std::shared_ptr<AddonGroupsApi> addonGroups) {
  co_await syncProducts(std::move(scope), std::move(products), std::move(addonGroups), SyncKind::full);
}

QCoro::Task<> PosCatalogRepository::syncProductsOnly(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                                     std::shared_ptr<AddonGroupsApi> addonGroups) {
  co_await syncProducts(std::move(scope), std::move(products), std::move(addonGroups), SyncKind::productsOnly);
}

// Gathers categories, groups, tax rates and products in that order, since the products are fetched
// with the groups and by category, and only then opens the writing transaction. An exception from
// any fetch but that of the groups leaves the coroutine before a row is deleted.
QCoro::Task<> PosCatalogRepository::syncProducts(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                                 std::shared_ptr<AddonGroupsApi> addonGroups, SyncKind kind) {
  PosCatalogRepository self = *this;
  const bool full = kind == SyncKind::full;
  std::vector<PosCategory> categories;
  if (full) {
    // Has to come before the category fetch, so that a full synchronisation does not get the list
    // the client kept.
    products->clearCache();
    categories = co_await products->fetchCategories();
  } else {
    // These serve only to find categories without products; they are not written back, because the
    // category steps in the transaction run for a full synchronisation only.
    categories = co_await self.getCategories(scope);
  }

  // The add-on catalogue replaces the cached one only when it was fetched; when the fetch fails, the
  // cached groups stay and complete the products.
  AddonGroupsById catalogue;
  // Stays true without a client as well: the catalogue is then empty, and the transaction deletes
  // the cached groups and inserts none. Only a failed fetch sets it to false.
  bool replaceGroups = true;
  if (addonGroups) {
    try {
      catalogue = AddonGroupsApi::byId(co_await addonGroups->fetchAllGroups());
    } catch (const std::exception& e) {
      replaceGroups = false;
      qCWarning(lcCatalogSync) << "catalog.addon_groups_fetch_failed" << e.what();
    }
  }
  // Read in either case, because the tax rates always come from the cache; the cached groups are
  // used only when the fetch failed.
  std::pair<AddonGroupsById, TaxRatesByCode> cached = co_await self.completionData(scope);
  if (!replaceGroups) catalogue = std::move(cached.first);

  std::vector<Product> collected = co_await self.collectProductsForSync(products, catalogue, categories);
  const std::size_t count = collected.size();
  // Takes over the catalogue after its last use as a plain value. It is shared and const because
  // the transaction and the chunks on the pool read it together.
  auto completion = std::make_shared<const CompletionData>(std::move(catalogue), std::move(cached.second));

  const std::shared_ptr<SqliteDatabase> db = co_await self.database_->database();
  // Taken once every fetch is done, so it marks the moment of writing and not the start of the
  // synchronisation.
  const QString stamp = cacheStampNow();
  auto fetchedCategories = std::make_shared<const std::vector<PosCategory>>(std::move(categories));
  // The body moves `collected` out of its capture, so it can insert the products only once.
  // `count` was taken earlier for the log line, as the list is gone by then.
  auto call = db->transaction([scope, full, replaceGroups, completion, fetchedCategories,
                               collected = std::move(collected), stamp](SQLite::Database& c) mutable {
    // A full synchronisation keeps the kitchen printer chosen for each category, after a sign-out too.
    QHash<QString, QString> kotPrinters;
    // Must run before the category rows are deleted: they are one of its two sources, and a
    // printer named only there would be lost.
    if (full) kotPrinters = storedKotPrinters(c, scope);
    deleteScopeRows(c, "pos_products", scope);
    if (full) deleteScopeRows(c, "pos_categories", scope);
    if (replaceGroups) {
      deleteScopeRows(c, "pos_addon_groups", scope);
      insertAddonGroups(c, scope, completion->first);
    }
    if (full) {
      SQLite::Statement insert(c, catalog_sql::kInsertCategory);
      for (PosCategory category : *fetchedCategories) {
        // Only a category that arrives without a printer gets the stored one. The loop works on a
        // copy because the fetched list is const.
        if ((!category.kotPrinterId || category.kotPrinterId->isEmpty()) && kotPrinters.contains(category.id)) {
          category = category.copyWith({.kotPrinterId = kotPrinters.value(category.id)});
        }
        catalog_sql::bindCategoryRow(insert, categoryToRow(scope, category));
        insert.exec();
        insert.reset();
      }
    }
    insertProducts(c, scope, std::move(collected), completion);
    // Stamped inside the transaction, so the new stamp and the new rows are committed together or
    // not at all.
    catalog_queries::stampMeta(c, "pos_catalog_meta", scope, stamp);
  });
  co_await std::move(call);
  qCInfo(lcCatalogSync) << "catalog.synced" << (full ? "full" : "products") << count;
}

// Leaves the product rows as they are; reads complete products with the cached catalogue, so the
// new groups reach them there. The client is used without a check, so the caller must pass one.
QCoro::Task<> PosCatalogRepository::syncAddonGroupsOnly(CatalogScope scope,
                                                        std::shared_ptr<AddonGroupsApi> addonGroups) {
  PosCatalogRepository self = *this;
  auto groups =
      std::make_shared<const AddonGroupsById>(AddonGroupsApi::byId(co_await addonGroups->fetchAllGroups(true)));
  const std::shared_ptr<SqliteDatabase> db = co_await self.database_->database();
  const QString stamp = cacheStampNow();
  auto call = db->transaction([scope, groups, stamp](SQLite::Database& c) {
    deleteScopeRows(c, "pos_addon_groups", scope);
    insertAddonGroups(c, scope, *groups);
    catalog_queries::stampMeta(c, "pos_catalog_meta", scope, stamp);
  });
  co_await std::move(call);
}

QCoro::Task<> PosCatalogRepository::upsertProducts(CatalogScope scope, std::vector<Product> products) {
  if (products.empty()) co_return;
  PosCatalogRepository self = *this;
  // Read before the transaction starts, so every product of one call is completed with the same
  // groups and rates.
  auto completion = std::make_shared<const CompletionData>(co_await self.completionData(scope));
  const std::shared_ptr<SqliteDatabase> db = co_await self.database_->database();
  auto call = db->transaction([scope, products = std::move(products), completion](SQLite::Database& c) mutable {
    insertProducts(c, scope, std::move(products), completion);
  });
  co_await std::move(call);
}

QCoro::Task<int> PosCatalogRepository::refreshProductsByIds(CatalogScope scope, std::shared_ptr<ProductsApi> products,
                                                            std::vector<QString> productIds) {
  // The list keeps the order and the set finds repeats: " 7 ", "7" and "" leave the single id "7".
  // If nothing is left, neither the database nor the back end is asked.
  std::vector<QString> ids;
  QSet<QString> seen;
  for (const QString& id : productIds) {
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty() || seen.contains(trimmed)) continue;
    seen.insert(trimmed);
    ids.push_back(trimmed);
  }
  if (ids.empty()) co_return 0;

  PosCatalogRepository self = *this;
  const AddonGroupsById catalogue = co_await self.getAddonCatalog(scope);
  std::vector<Product> fetched;
  for (const QString& id : ids) {
    // The try covers one fetch only, so a failing id does not stop the next one. A failure of the
    // write below still reaches the caller.
    try {
      if (std::optional<Product> product = co_await products->fetchPosProductById(id, catalogue)) {
        fetched.push_back(std::move(*product));
      }
    } catch (const std::exception& e) {
      qCInfo(lcCatalogSync) << "catalog.product_refresh_failed" << id << e.what();
    }
  }
  if (fetched.empty()) co_return 0;
  // Counted before the list is moved into the write.
  const int count = static_cast<int>(fetched.size());
  co_await self.upsertProducts(scope, std::move(fetched));
  co_return count;
}

// Decides whether the local copy will do, and otherwise fetches, completes, stores and returns the
// back end's. `local` is the fallback when there is no client, the product is not found or the
// fetch throws; a failure to read the completion data still reaches the caller.
QCoro::Task<Product> PosCatalogRepository::resolveProductForPos(CatalogScope scope,
                                                                std::shared_ptr<ProductsApi> products, Product product,
                                                                bool refreshPackagingsIfEmpty) {
  PosCatalogRepository self = *this;
  const std::pair<AddonGroupsById, TaxRatesByCode> completion = co_await self.completionData(scope);
  const AddonGroupsById& catalogue = completion.first;
  const TaxRatesByCode& rates = completion.second;
  const Product local = completeProduct(product, catalogue, rates);
  const bool packagingsNeeded = refreshPackagingsIfEmpty && !product.isService && product.packagings.empty();
  if (!local.addonGroups.empty() && !packagingsNeeded) co_return local;
  // Past these two checks, either packagings are needed or the product names add-on group ids yet
  // completed to no groups. A product without group ids has no groups to look for, so it is not
  // fetched on their account.
  if (!packagingsNeeded && product.addonGroupIds.empty()) co_return local;
  if (!products) co_return local;

  std::optional<Product> remote;
  try {
    const std::optional<Product> fetched = co_await products->fetchPosProductById(product.id, catalogue);
    if (!fetched) co_return local;
    remote = completeProduct(*fetched, catalogue, rates);
    if (product.matchedPackaging && product.matchedPackaging->id > 0) {
      const qint64 matchedId = product.matchedPackaging->id;
      const bool offered = std::any_of(remote->packagings.begin(), remote->packagings.end(),
                                       [matchedId](const ProductPackaging& p) { return p.id == matchedId; });
      // Keeps the caller's matched packaging if the fetched product still offers it, or if that
      // product brings no match of its own. With 12 matched and 10 and 12 offered, 12 stays; with
      // only 10 offered, the fetched product's own match wins if it has one.
      if (offered || !remote->matchedPackaging) remote->matchedPackaging = product.matchedPackaging;
    }
    if (remote->hasAddonGroups() || !remote->taxCode.isEmpty() || !remote->packagings.empty()) {
      std::vector<Product> stored(1, *remote);
      // The match belongs to this one lookup, so it is removed from the copy that is cached; the
      // product returned keeps it.
      stored.front().matchedPackaging.reset();
      co_await self.upsertProducts(scope, std::move(stored));
    }
  } catch (const std::exception& e) {
    qCInfo(lcCatalogSync) << "catalog.product_resolve_failed" << product.id << e.what();
  }
  // `remote` is set before the cache write, so if that write throws, the failure is logged and the
  // fetched product is still returned.
  co_return remote ? *remote : local;
}

QCoro::Task<> PosCatalogRepository::deductPackagingStockAfterSale(
    CatalogScope scope, std::vector<std::pair<QString, std::vector<SoldPackaging>>> sold) {
  if (sold.empty()) co_return;
  PosCatalogRepository self = *this;
  std::vector<Product> changed;
  for (const auto& [productId, records] : sold) {
    std::optional<Product> product = co_await self.getProductById(scope, productId);
    if (!product || product->packagings.empty()) continue;
    std::vector<ProductPackaging> packagings = product->packagings;
    for (const SoldPackaging& record : records) {
      // Each record works on the list the one before it left, so two records of the same
      // packaging, say 2 and then 3, both count.
      packagings = deductPackagingAvailability(packagings, record.packagingId, record.quantity);
    }
    product->packagings = std::move(packagings);
    changed.push_back(std::move(*product));
  }
  // All changed products go into one write, so their new stock is stored together; if nothing
  // changed, nothing is written.
  if (!changed.empty()) co_await self.upsertProducts(scope, std::move(changed));
}

QCoro::Task<> PosCatalogRepository::upsertCategory(CatalogScope scope, PosCategory category, bool replaceKotPrinter) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, category, replaceKotPrinter](SQLite::Database& c) mutable {
    if (!replaceKotPrinter && (!category.kotPrinterId || category.kotPrinterId->isEmpty())) {
      // Looked up inside the transaction and before the insert, while the cached row still names
      // its old printer.
      const QString stored = storedKotPrinters(c, scope).value(category.id);
      if (!stored.isEmpty()) category = category.copyWith({.kotPrinterId = stored});
    }
    SQLite::Statement insert(c, catalog_sql::kInsertCategory);
    catalog_sql::bindCategoryRow(insert, categoryToRow(scope, category));
    insert.exec();
    // A printer taken over from the cached row is kept as the device's choice too. With
    // `replaceKotPrinter` and no printer the kept choice is deleted; otherwise the next full
    // synchronisation would bring the old printer back. Without the flag and with no printer
    // found, the kept choices are not touched.
    if (replaceKotPrinter || (category.kotPrinterId && !category.kotPrinterId->trimmed().isEmpty())) {
      rememberKotPrinter(c, scope, category.id, category.kotPrinterId);
    }
  });
  co_await std::move(call);
}

QCoro::Task<> PosCatalogRepository::deleteCategory(CatalogScope scope, QString categoryId) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, categoryId](SQLite::Database& c) {
    SQLite::Statement statement(c, "DELETE FROM pos_categories WHERE company_id = ? AND branch_id = ? AND id = ?");
    bindScope(statement, scope);
    sql::bindText(statement, 3, categoryId);
    statement.exec();
    // In the same transaction as the delete: a kept choice left behind would give the old printer
    // to a category that later arrives with the same id. Products naming the category are not
    // changed.
    rememberKotPrinter(c, scope, categoryId, std::nullopt);
  });
  co_await std::move(call);
}

QCoro::Task<> PosCatalogRepository::deleteAddonGroup(CatalogScope scope, qint64 groupId) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, groupId](SQLite::Database& c) {
    SQLite::Statement statement(c, "DELETE FROM pos_addon_groups WHERE company_id = ? AND branch_id = ? AND id = ?");
    bindScope(statement, scope);
    // The numeric id is bound as decimal text, 42 as "42".
    sql::bindText(statement, 3, QString::number(groupId));
    statement.exec();
  });
  co_await std::move(call);
}

// Reuses one prepared update for the whole list. An id listed twice ends with its last sort order,
// and an empty list returns before the database is opened.
QCoro::Task<> PosCatalogRepository::updateProductSortOrders(CatalogScope scope, std::vector<ProductSortOrder> orders) {
  if (orders.empty()) co_return;
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, orders](SQLite::Database& c) {
    SQLite::Statement update(
        c, "UPDATE pos_products SET sort_order = ? WHERE company_id = ? AND branch_id = ? AND id = ?");
    for (const ProductSortOrder& order : orders) {
      sql::bindInteger(update, 1, order.sortOrder);
      // The sort order takes parameter 1, so the scope starts at 2 and fills 2 and 3, which leaves
      // 4 for the product id.
      bindScope(update, scope, 2);
      sql::bindText(update, 4, order.productId);
      update.exec();
      update.reset();
    }
  });
  co_await std::move(call);
}

}  // namespace orvo
