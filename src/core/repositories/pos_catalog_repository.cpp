// The reads of the catalogue repository; the writes are in pos_catalog_sync.cpp.
#include "core/repositories/pos_catalog_repository.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/catalog_rows.h"
#include "core/repositories/sql_columns.h"
#include "core/utils/iso_date_time.h"
#include "platform/async/pool_chunks.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

using catalog_queries::bindScope;

std::vector<PosCategory> readCategories(SQLite::Database& db, const CatalogScope& scope, bool includeInactive) {
  // The column list and readCategoryRow belong together: the row is read by position, so a change
  // in one needs the same change in the other.
  std::string sql = std::string("SELECT ") + catalog_sql::kCategoryColumns +
                    " FROM pos_categories WHERE company_id = ? AND branch_id = ?";
  if (!includeInactive) sql += " AND is_active = 1";
  sql += " ORDER BY sort_order ASC, name ASC";
  SQLite::Statement query(db, sql);
  bindScope(query, scope);
  std::vector<PosCategory> categories;
  while (query.executeStep()) categories.push_back(categoryFromRow(catalog_sql::readCategoryRow(query)));
  return categories;
}

// Rows handed to the thread pool at a time. A catalogue of 2500 products makes two full chunks and
// a last one of 452.
constexpr std::size_t kProductsPerChunk = 1024;

std::vector<Product> productsOf(const sql::CopiedRows& rows,
                                const std::pair<AddonGroupsById, TaxRatesByCode>& completion) {
  std::vector<Product> products;
  products.reserve(rows.size());
  // Each chunk makes its own codec, so chunks running at the same time share only the constant
  // add-on groups and tax rates.
  ProductRowCodec codec;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    products.push_back(completeProduct(codec.fromRow(catalog_sql::readProductRow(rows.row(i))), completion.first,
                                       completion.second));
  }
  return products;
}

// Counts all cached products of the category with no filter on their state. COUNT gives one row
// even when nothing matches, so the zero fallbacks are only a guard.
qint64 countForCategory(SQLite::Database& db, const CatalogScope& scope, const QString& categoryId) {
  SQLite::Statement query(db,
                          "SELECT COUNT(*) FROM pos_products WHERE company_id = ? AND branch_id = ? AND category_id = ?");
  bindScope(query, scope);
  sql::bindText(query, 3, categoryId);
  if (!query.executeStep()) return 0;
  return sql::optionalInteger(query, 0).value_or(0);
}

}  // namespace

PosCatalogRepository::PosCatalogRepository(std::shared_ptr<PosCatalogDatabase> database)
    : database_(std::move(database)) {}

QCoro::Task<std::vector<Product>> PosCatalogRepository::getProducts(CatalogScope scope,
                                                                    std::optional<QString> categoryId,
                                                                    bool uncategorizedOnly) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, categoryId, uncategorizedOnly](SQLite::Database& c) {
    std::string sql = std::string("SELECT ") + catalog_sql::kProductColumns +
                      " FROM pos_products WHERE company_id = ? AND branch_id = ?";
    // uncategorizedOnly wins over a category id given with it, and an empty id means no filter at
    // all, not the products without a category.
    const bool byCategory = !uncategorizedOnly && categoryId && !categoryId->isEmpty();
    if (uncategorizedOnly) {
      // A product without a category may hold NULL or an empty text, and a comparison with ''
      // alone would miss the NULL ones.
      sql += " AND (category_id IS NULL OR category_id = '')";
    } else if (byCategory) {
      sql += " AND category_id = ?";
    }
    sql += " ORDER BY sort_order ASC, name ASC";
    SQLite::Statement query(c, sql);
    bindScope(query, scope);
    // The third placeholder exists only when the category filter was added, so the same condition
    // must guard both the text and the binding.
    if (byCategory) sql::bindText(query, 3, *categoryId);

    // Rows are copied out here and made into products a chunk at a time on the thread pool meanwhile.
    auto completion = std::make_shared<const std::pair<AddonGroupsById, TaxRatesByCode>>(
        catalog_queries::addonCatalog(c, scope), catalog_queries::taxRates(c, scope));
    PoolChunks<std::vector<Product>> chunks;
    const std::vector<sql::ColumnKind> kinds = catalog_sql::productColumnKinds();
    sql::CopiedRows rows(kinds);
    std::size_t count = 0;
    while (query.executeStep()) {
      // SQLite keeps a row's values only until the next step, so each row has to be copied before
      // the loop goes on and before another thread can work on it.
      rows.append(query);
      ++count;
      if (rows.size() == kProductsPerChunk) {
        // The full batch moves into the task and a new empty one with the same column kinds takes
        // its place, so the loop never appends to rows a task is reading. The task also holds a
        // share of the completion data, which keeps it alive as long as the task needs it.
        chunks.start([rows = std::exchange(rows, sql::CopiedRows(kinds)), completion] {
          return productsOf(rows, *completion);
        });
      }
    }
    // Whatever is left after the last full chunk goes here, which is everything when there are
    // fewer than 1024 rows. When the count is an exact multiple of 1024 nothing is left and no
    // empty task is started.
    if (!rows.empty()) {
      chunks.start([rows = std::move(rows), completion] { return productsOf(rows, *completion); });
    }
    std::vector<Product> products;
    // The count taken while stepping is the total over all chunks, so joining the parts needs no
    // further allocation of the vector.
    products.reserve(count);
    chunks.takeEach([&products](std::vector<Product> part) {
      std::move(part.begin(), part.end(), std::back_inserter(products));
    });
    return products;
  });
  co_return co_await std::move(call);
}

QCoro::Task<std::optional<Product>> PosCatalogRepository::getProductById(CatalogScope scope, QString productId) {
  // Trimming only serves this blank test, which returns before the database is opened. The id is
  // looked up as given, so " 7 " does not find "7".
  if (productId.trimmed().isEmpty()) co_return std::nullopt;
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, productId](SQLite::Database& c) -> std::optional<Product> {
    SQLite::Statement query(c, std::string("SELECT ") + catalog_sql::kProductColumns +
                                   " FROM pos_products WHERE company_id = ? AND branch_id = ? AND id = ? LIMIT 1");
    bindScope(query, scope);
    sql::bindText(query, 3, productId);
    if (!query.executeStep()) return std::nullopt;
    // The scope's add-on groups and tax rates are read anew on each call. For many products
    // getProducts is cheaper, as it reads them once for the whole list.
    return completeProduct(productFromRow(catalog_sql::readProductRow(query)), catalog_queries::addonCatalog(c, scope),
                           catalog_queries::taxRates(c, scope));
  });
  co_return co_await std::move(call);
}

QCoro::Task<std::vector<PosCategory>> PosCatalogRepository::getCategories(CatalogScope scope, bool includeInactive) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run(
      [scope, includeInactive](SQLite::Database& c) { return readCategories(c, scope, includeInactive); });
  co_return co_await std::move(call);
}

QCoro::Task<AddonGroupsById> PosCatalogRepository::getAddonCatalog(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) { return catalog_queries::addonCatalog(c, scope); });
  co_return co_await std::move(call);
}

QCoro::Task<std::vector<AddonGroup>> PosCatalogRepository::getAddonGroups(CatalogScope scope) {
  const AddonGroupsById catalogue = co_await getAddonCatalog(scope);
  std::vector<AddonGroup> groups;
  groups.reserve(catalogue.size());
  for (const auto& [id, group] : catalogue) groups.push_back(group);
  // Groups of the same name keep the order in which the catalogue gave them. The comparison goes
  // by character code, not by language rules, so "Zest" sorts before "apple".
  std::stable_sort(groups.begin(), groups.end(),
                   [](const AddonGroup& a, const AddonGroup& b) { return a.name < b.name; });
  co_return groups;
}

QCoro::Task<bool> PosCatalogRepository::hasCache(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // The sign of a cache is the scope's row in pos_catalog_meta, not its products, so a synced
  // branch with no products still has one.
  auto call = db->run(
      [scope](SQLite::Database& c) { return catalog_queries::countInScope(c, "pos_catalog_meta", scope) > 0; });
  co_return co_await std::move(call);
}

QCoro::Task<std::optional<QDateTime>> PosCatalogRepository::lastSyncedAt(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) -> std::optional<QString> {
    SQLite::Statement query(c,
                            "SELECT last_synced_at FROM pos_catalog_meta WHERE company_id = ? AND branch_id = ? LIMIT 1");
    bindScope(query, scope);
    // No row and a NULL stamp both come out as none, so the caller needs to test just once.
    if (!query.executeStep()) return std::nullopt;
    return sql::optionalText(query, 0);
  });
  const std::optional<QString> stamp = co_await std::move(call);
  // An empty stamp, or below one that does not parse, also reads as never synced instead of
  // raising an error.
  if (!stamp || stamp->isEmpty()) co_return std::nullopt;
  const std::optional<IsoDateTime> parsed = parseIsoDateTime(*stamp);
  if (!parsed) co_return std::nullopt;
  co_return parsed->toDateTime();
}

QCoro::Task<qint64> PosCatalogRepository::countProductsForCategory(CatalogScope scope, QString categoryId) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run(
      [scope, categoryId](SQLite::Database& c) { return countForCategory(c, scope, categoryId); });
  co_return co_await std::move(call);
}

// Compares the number of products the active categories announce with the number cached under
// those same categories. All the counts are taken in one database call.
QCoro::Task<bool> PosCatalogRepository::isCatalogComplete(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    // Without a meta row the catalogue is not complete, whatever products are cached. This must
    // come before the test for announced products, which would otherwise answer true for a branch
    // with no data.
    if (catalog_queries::countInScope(c, "pos_catalog_meta", scope) <= 0) return false;
    qint64 expected = 0;
    std::vector<PosCategory> announcing;
    for (PosCategory& category : readCategories(c, scope, /*includeInactive=*/false)) {
      // Categories announcing zero or less are left out on both sides: a negative count cannot
      // lower the expected total, and products cached under them do not add to the actual one.
      if (category.productsCount <= 0) continue;
      expected += category.productsCount;
      // The count is added before the category is moved away. The move takes from the temporary
      // list that readCategories returned, which nothing else uses.
      announcing.push_back(std::move(category));
    }
    // When no active category announces products there is nothing to wait for, so the meta row
    // alone makes the catalogue complete.
    if (expected < 1) return true;
    qint64 actual = 0;
    for (const PosCategory& category : announcing) actual += countForCategory(c, scope, category.id);
    // The totals are compared, not each category. Categories announcing 10 and 5 expect 15, so 10
    // and 4 cached products give 14 and false, while more than 15 still counts as complete.
    return actual >= expected;
  });
  co_return co_await std::move(call);
}

}  // namespace orvo
