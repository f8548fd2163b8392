/*
 * Stores a scope's order types in SQLite and lays two device flags over them that the table does
 * not hold. Rows are read with both flags at fixed defaults; mergeLocalPrefs then fetches two maps
 * from OrderTypeLocalPrefsStore and applies them to the list. The same merge serves cached lists
 * and lists handed in by a caller. The methods that set or ask a single flag only pass the call on
 * to a store built for that call.
 */
#include "core/repositories/pos_order_types_repository.h"

#include <SQLiteCpp/Statement.h>

#include <QHash>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/order_type_local_prefs_store.h"
#include "core/repositories/sql_columns.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

using catalog_queries::bindScope;

// The column numbers follow the SELECT in getOrderTypes, so the two must be changed together.
OrderType orderTypeFromRow(SQLite::Statement& query) {
  OrderType orderType;
  orderType.id = sql::text(query, 0);
  orderType.name = sql::text(query, 1);
  orderType.code = sql::text(query, 2);
  orderType.requiresTable = sql::isOne(query, 3, 0);
  orderType.requiresCustomer = sql::isOne(query, 4, 0);
  orderType.requiresDeliveryAddress = sql::isOne(query, 5, 0);
  // A NULL sort order is reported as 1, yet SQLite sorts NULL before every number, so such a row
  // comes ahead of one stored as 0.
  orderType.sortOrder = sql::optionalInteger(query, 6).value_or(1);
  orderType.isActive = sql::isOne(query, 7, 1);
  orderType.isPrimary = sql::isOne(query, 8, 0);
  // These two have no column. The values are placeholders until mergeLocalPrefs applies what the
  // device has stored.
  orderType.tableSelectionOptional = false;
  orderType.showUnpaidBill = true;
  return orderType;
}

}  // namespace

// Opens nothing: the connection is awaited in each call that needs it. Both handles are shared, so
// copying the repository is cheap and keeps the two objects alive.
PosOrderTypesRepository::PosOrderTypesRepository(std::shared_ptr<PosCatalogDatabase> database,
                                                 std::shared_ptr<PreferenceStore> preferences)
    : database_(std::move(database)), preferences_(std::move(preferences)) {}

// The two device flags of the incoming order types are not written, so replacing the list does not
// carry them into the cache. An empty list leaves the scope without rows, which reads the same as
// a scope that was never filled.
QCoro::Task<> PosOrderTypesRepository::replaceOrderTypes(CatalogScope scope, std::vector<OrderType> orderTypes) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, orderTypes](SQLite::Database& c) {
    catalog_queries::deleteScopeRows(c, "pos_order_types", scope);
    // One statement serves the whole list; it is bound anew for each order type and reset after
    // each run, because SQLite takes no bindings on a stepped statement.
    SQLite::Statement insert(c,
                             "INSERT OR REPLACE INTO pos_order_types (id, company_id, branch_id, name, code, "
                             "requires_table, requires_customer, requires_delivery_address, sort_order, is_active, "
                             "is_primary) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const OrderType& orderType : orderTypes) {
      sql::bindText(insert, 1, orderType.id);
      bindScope(insert, scope, 2);
      sql::bindText(insert, 4, orderType.name);
      sql::bindText(insert, 5, orderType.code);
      sql::bindInteger(insert, 6, orderType.requiresTable ? 1 : 0);
      sql::bindInteger(insert, 7, orderType.requiresCustomer ? 1 : 0);
      sql::bindInteger(insert, 8, orderType.requiresDeliveryAddress ? 1 : 0);
      // The order type's own number is stored, not its position in the list, so equal numbers can
      // occur and getOrderTypes settles them by name.
      sql::bindInteger(insert, 9, orderType.sortOrder);
      sql::bindInteger(insert, 10, orderType.isActive ? 1 : 0);
      sql::bindInteger(insert, 11, orderType.isPrimary ? 1 : 0);
      insert.exec();
      insert.reset();
    }
  });
  co_await std::move(call);
}

QCoro::Task<std::vector<OrderType>> PosOrderTypesRepository::getOrderTypes(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    // With "Takeaway" at 1, "Delivery" at 2 and "Dine in" at 1, the rows come as "Dine in",
    // "Takeaway", "Delivery".
    SQLite::Statement query(c,
                            "SELECT id, name, code, requires_table, requires_customer, requires_delivery_address, "
                            "sort_order, is_active, is_primary FROM pos_order_types "
                            "WHERE company_id = ? AND branch_id = ? ORDER BY sort_order ASC, name ASC");
    bindScope(query, scope);
    std::vector<OrderType> orderTypes;
    while (query.executeStep()) orderTypes.push_back(orderTypeFromRow(query));
    return orderTypes;
  });
  co_return co_await std::move(call);
}

QCoro::Task<std::vector<OrderType>> PosOrderTypesRepository::getOrderTypesWithLocalPrefs(CatalogScope scope) {
  // The flags are merged through a copy: the repository this was called on may be released while the
  // read is out, and the copy holds the database and the preferences as well.
  PosOrderTypesRepository self = *this;
  // The scope is copied into this call because the merge below still needs it; only its last use
  // may move it.
  std::vector<OrderType> cached = co_await self.getOrderTypes(scope);
  co_return co_await self.mergeLocalPrefs(std::move(scope), std::move(cached));
}

// Reads no order types itself, so it also works for a list that was never cached. The store is a
// local of the coroutine and therefore lives across both waits.
QCoro::Task<std::vector<OrderType>> PosOrderTypesRepository::mergeLocalPrefs(CatalogScope scope,
                                                                            std::vector<OrderType> orderTypes) {
  OrderTypeLocalPrefsStore store(preferences_, database_);
  const QHash<QString, bool> optionalTable = co_await store.getOptionalTableMap(scope);
  const QHash<QString, bool> showUnpaidBill = co_await store.getShowUnpaidBillMap(scope);
  co_return OrderTypeLocalPrefsStore::mergeLocalPrefs(orderTypes, optionalTable, showUnpaidBill);
}

// Goes to the preferences store, not to a cached order type. Lists already handed out keep the
// flag they were read with, so callers have to read or merge again to see the change.
QCoro::Task<> PosOrderTypesRepository::setTableSelectionOptional(CatalogScope scope, QString orderTypeId,
                                                                 bool optional) {
  OrderTypeLocalPrefsStore store(preferences_, database_);
  co_await store.setTableSelectionOptional(std::move(scope), std::move(orderTypeId), optional);
}

// Works like setTableSelectionOptional: the store stays in the coroutine's frame until the awaited
// write is done.
QCoro::Task<> PosOrderTypesRepository::setShowUnpaidBill(CatalogScope scope, QString orderTypeId, bool show) {
  OrderTypeLocalPrefsStore store(preferences_, database_);
  co_await store.setShowUnpaidBill(std::move(scope), std::move(orderTypeId), show);
}

// Answers for one order type straight from the store, without loading or merging the scope's list.
QCoro::Task<bool> PosOrderTypesRepository::isTableSelectionOptional(CatalogScope scope, QString orderTypeId) {
  OrderTypeLocalPrefsStore store(preferences_, database_);
  co_return co_await store.isTableSelectionOptional(std::move(scope), std::move(orderTypeId));
}

QCoro::Task<bool> PosOrderTypesRepository::isShowUnpaidBill(CatalogScope scope, QString orderTypeId) {
  OrderTypeLocalPrefsStore store(preferences_, database_);
  co_return co_await store.isShowUnpaidBill(std::move(scope), std::move(orderTypeId));
}

}  // namespace orvo
