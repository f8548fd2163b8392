/*
 * Keeps a scope's waiters in pos_waiters and a separate stamp in pos_waiters_meta: the stamp
 * decides whether the scope counts as cached, the rows decide what is listed. Each method awaits
 * the database handle first, then hands it a lambda holding the SQL. Replacing the list and
 * reordering it touch several rows and go through transaction(); the rest goes through run(). The
 * lambdas capture their arguments by value, so they do not depend on the caller's variables while
 * the call is awaited.
 */
#include "core/repositories/pos_waiters_repository.h"

#include <SQLiteCpp/Statement.h>

#include <memory>
#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/sql_columns.h"
#include "core/services/waiters_api.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

using catalog_queries::bindScope;
using catalog_queries::cacheStampNow;
using catalog_queries::deleteScopeRows;
using catalog_queries::stampMeta;

// bindWaiter numbers its parameters by this column order, so the two must change together. OR
// REPLACE lets a row that collides on a unique key give way to the new one, which is what makes
// the same statement serve both the sync and upsertWaiter.
constexpr auto kInsertWaiter =
    "INSERT OR REPLACE INTO pos_waiters (id, company_id, branch_id, name, name_ar, code, sort_order, is_active) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

void bindWaiter(SQLite::Statement& insert, const CatalogScope& scope, const PosWaiter& waiter) {
  sql::bindText(insert, 1, waiter.id);
  // The scope takes two parameters, 2 and 3, so the name goes on at 4.
  bindScope(insert, scope, 2);
  sql::bindText(insert, 4, waiter.name);
  sql::bindText(insert, 5, waiter.nameAr);
  sql::bindText(insert, 6, waiter.code);
  sql::bindInteger(insert, 7, waiter.sortOrder);
  sql::bindInteger(insert, 8, waiter.active ? 1 : 0);
}

}  // namespace

QCoro::Task<> PosWaitersRepository::syncFromApi(std::shared_ptr<WaitersApi> waiters, CatalogScope scope,
                                                bool withDisabled) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // Taken before the fetch, so a slow answer cannot make the list look fresher than the moment it
  // was asked for.
  const QString stamp = cacheStampNow();
  // A failed fetch is passed on before anything is written: the scope keeps its list and its stamp.
  const QList<PosWaiter> fetched = co_await waiters->fetchWaiters(withDisabled);
  auto call = db->transaction([scope, fetched, stamp](SQLite::Database& c) {
    // An empty answer is a valid list: the old rows go, none come, and the stamp still marks the
    // scope as cached.
    deleteScopeRows(c, "pos_waiters", scope);
    SQLite::Statement insert(c, kInsertWaiter);
    for (const PosWaiter& waiter : fetched) {
      bindWaiter(insert, scope, waiter);
      insert.exec();
      // SQLite refuses new bindings on a statement that has been stepped and not reset.
      insert.reset();
    }
    stampMeta(c, "pos_waiters_meta", scope, stamp);
  });
  co_await std::move(call);
}

// Afterwards hasCache answers true even for a scope with no waiter rows.
QCoro::Task<> PosWaitersRepository::markSyncAttempted(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, stamp = cacheStampNow()](SQLite::Database& c) { stampMeta(c, "pos_waiters_meta", scope, stamp); });
  co_await std::move(call);
}

QCoro::Task<bool> PosWaitersRepository::hasCache(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // Counts stamps and not waiters, so a branch without waiters can still be cached.
  auto call = db->run(
      [scope](SQLite::Database& c) { return catalog_queries::countInScope(c, "pos_waiters_meta", scope) > 0; });
  co_return co_await std::move(call);
}

QCoro::Task<std::vector<PosWaiter>> PosWaitersRepository::getWaiters(CatalogScope scope, bool activeOnly) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, activeOnly](SQLite::Database& c) {
    std::string sql =
        "SELECT id, name, name_ar, code, sort_order, is_active FROM pos_waiters WHERE company_id = ? AND branch_id = ?";
    if (activeOnly) sql += " AND is_active = 1";
    sql += " ORDER BY sort_order ASC, name ASC";
    SQLite::Statement query(c, sql);
    bindScope(query, scope);
    std::vector<PosWaiter> waiters;
    while (query.executeStep()) {
      PosWaiter waiter;
      waiter.id = sql::text(query, 0);
      waiter.name = sql::text(query, 1);
      waiter.nameAr = sql::optionalText(query, 2);
      waiter.code = sql::text(query, 3);
      // A null sort order reads as 0 and so sorts by name among the other zeros only in this
      // value, not in the query's ORDER BY.
      waiter.sortOrder = sql::optionalInteger(query, 4).value_or(0);
      waiter.active = sql::isOne(query, 5, 1);
      waiters.push_back(std::move(waiter));
    }
    return waiters;
  });
  co_return co_await std::move(call);
}

// The stamp is left alone, so saving one waiter does not make an unsynced scope count as cached.
QCoro::Task<> PosWaitersRepository::upsertWaiter(CatalogScope scope, PosWaiter waiter) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, waiter](SQLite::Database& c) {
    SQLite::Statement insert(c, kInsertWaiter);
    bindWaiter(insert, scope, waiter);
    insert.exec();
  });
  co_await std::move(call);
}

QCoro::Task<> PosWaitersRepository::updateSortOrders(CatalogScope scope, std::vector<SortOrder> orders) {
  // Nothing to reorder, so no transaction is opened.
  if (orders.empty()) co_return;
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, orders](SQLite::Database& c) {
    SQLite::Statement update(c, "UPDATE pos_waiters SET sort_order = ? WHERE company_id = ? AND branch_id = ? AND id = ?");
    for (const SortOrder& order : orders) {
      sql::bindInteger(update, 1, order.sortOrder);
      // The new order is parameter 1, the scope 2 and 3, the id 4.
      bindScope(update, scope, 2);
      sql::bindText(update, 4, order.id);
      update.exec();
      update.reset();
    }
  });
  co_await std::move(call);
}

}  // namespace orvo
