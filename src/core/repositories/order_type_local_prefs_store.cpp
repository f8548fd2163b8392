/*
 * Reads and changes two per-order-type flags held as JSON in the preference store, filling in a
 * default for each flag that is not stored. Reads go through readBoolMap and changes through
 * setBoolFlag; both fetch the preference afresh with readObject, so no flag values are cached in
 * the object. The table-optional paths await migrateFromSqliteIfNeeded first, while the
 * unpaid-bill paths have nothing to import. mergeLocalPrefs then lays both maps over a list of
 * order types without touching the store.
 */
#include "core/repositories/order_type_local_prefs_store.h"

#include <SQLiteCpp/Statement.h>

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <optional>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/local_data_source.h"
#include "core/repositories/sql_columns.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcOrderTypePrefs, "orvo.catalog")

// The object under the key; an empty object when it is absent or unreadable.
Json readObject(const LocalDataSource& source, const QString& key) {
  // A read that throws is logged and ends in the same empty object as a missing key, so callers
  // need no error path of their own.
  try {
    if (std::optional<Json> object = source.readJson(key)) return *object;
  } catch (const std::exception& e) {
    qCWarning(lcOrderTypePrefs) << "catalog.order_type_flags_unreadable" << key << e.what();
  }
  return Json::object();
}

// Booleans pass through, while 1 and 1.0 give true and 2 gives false. The text "true" also gives
// false, as do null, arrays and objects.
bool flagValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() == 1;
  if (value.is_string()) return value.get<std::string>() == "1";
  return false;
}

QHash<QString, bool> readBoolMap(const LocalDataSource& source, const QString& key, const CatalogScope& scope) {
  QHash<QString, bool> map;
  // The object needs a name of its own because the iterator found below points into it.
  const Json object = readObject(source, key);
  const auto entry = object.find(OrderTypeLocalPrefsStore::scopeKey(scope).toStdString());
  // A scope without an entry, or with one that is not an object, gives an empty map, so each order
  // type falls back to the caller's default.
  if (entry == object.end() || !entry->is_object()) return map;
  for (const auto& [id, value] : entry->items()) {
    const QString trimmed = QString::fromStdString(id).trimmed();
    // Ids are trimmed to match the lookups, which trim too. If " 7 " and "7" are both stored they
    // fall on one key and the one visited later wins.
    if (!trimmed.isEmpty()) map.insert(trimmed, flagValue(value));
  }
  return map;
}

}  // namespace

QString OrderTypeLocalPrefsStore::tableOptionalKey() { return QStringLiteral("pos_order_type_table_optional_v1"); }

QString OrderTypeLocalPrefsStore::showUnpaidBillKey() { return QStringLiteral("pos_order_type_show_unpaid_bill_v1"); }

// Both halves are trimmed, so company " 12 " with branch "3" gives "12_3". Reads and writes must
// share this form, or a stored entry would not be found again.
QString OrderTypeLocalPrefsStore::scopeKey(const CatalogScope& scope) {
  return scope.companyId.trimmed() + QLatin1Char('_') + scope.branchId.trimmed();
}

OrderTypeLocalPrefsStore::OrderTypeLocalPrefsStore(std::shared_ptr<PreferenceStore> preferences,
                                                   std::shared_ptr<PosCatalogDatabase> database)
    : preferences_(std::move(preferences)), database_(std::move(database)) {}

QCoro::Task<> OrderTypeLocalPrefsStore::migrateFromSqliteIfNeeded(CatalogScope scope) {
  LocalDataSource source(preferences_);
  Json object = readObject(source, tableOptionalKey());
  const std::string key = scopeKey(scope).toStdString();
  // The test is for the key alone, whatever its value, so an empty entry left by setBoolFlag is
  // enough to stop the import.
  if (object.contains(key)) co_return;
  try {
    const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
    // Named before it is awaited: GCC 12 destroys a capturing lambda written inside a co_await expression
    // twice.
    auto call = db->run([scope](SQLite::Database& c) {
      SQLite::Statement query(c,
                              "SELECT order_type_id, table_selection_optional FROM pos_order_type_local_prefs "
                              "WHERE company_id = ? AND branch_id = ?");
      catalog_queries::bindScope(query, scope);
      Json flags = Json::object();
      while (query.executeStep()) {
        const QString id = sql::text(query, 0).trimmed();
        // Only set flags are carried over, since a row that is not 1 means the same as no entry:
        // the default is false.
        if (!id.isEmpty() && sql::isOne(query, 1, 0)) flags[id.toStdString()] = true;
      }
      return flags;
    });
    const Json flags = co_await std::move(call);
    // With no set flag found nothing is written, so such a scope gets no entry and its table is
    // queried again on the next call.
    if (flags.empty()) co_return;
    object[key] = flags;
    source.writeJson(tableOptionalKey(), object);
  } catch (const std::exception& e) {
    // The failure goes no further than this warning, so the caller carries on with what the
    // preference holds. A failed query leaves the scope without an entry, and the next call tries
    // the import again.
    qCWarning(lcOrderTypePrefs) << "catalog.order_type_flags_import_failed" << e.what();
  }
}

QCoro::Task<QHash<QString, bool>> OrderTypeLocalPrefsStore::getOptionalTableMap(CatalogScope scope) {
  // The preferences are read after the import through a copy: the store may be gone by then.
  OrderTypeLocalPrefsStore self = *this;
  co_await self.migrateFromSqliteIfNeeded(scope);
  co_return readBoolMap(LocalDataSource(self.preferences_), tableOptionalKey(), scope);
}

QCoro::Task<QHash<QString, bool>> OrderTypeLocalPrefsStore::getShowUnpaidBillMap(CatalogScope scope) {
  // Nothing is awaited before the preference is read, so this needs no copy of the store as
  // getOptionalTableMap does.
  co_return readBoolMap(LocalDataSource(preferences_), showUnpaidBillKey(), scope);
}

std::vector<OrderType> OrderTypeLocalPrefsStore::mergeLocalPrefs(const std::vector<OrderType>& orderTypes,
                                                                 const QHash<QString, bool>& optionalTable,
                                                                 const QHash<QString, bool>& showUnpaidBill) {
  std::vector<OrderType> merged;
  merged.reserve(orderTypes.size());
  for (const OrderType& orderType : orderTypes) {
    const QString id = orderType.id.trimmed();
    // The fallbacks, false for the optional table and true for the unpaid bill, must stay the
    // opposite of the storedValue that each setter passes to setBoolFlag, because only that value
    // is ever written.
    merged.push_back(orderType.copyWith(optionalTable.value(id, false), showUnpaidBill.value(id, true)));
  }
  return merged;
}

// storedValue is the one value worth keeping, the opposite of the flag's default; the other value
// is expressed by removing the id. For the unpaid bill it is false: hiding it for "7" stores {"7":
// false}, and showing it again erases "7".
void OrderTypeLocalPrefsStore::setBoolFlag(const QString& key, const CatalogScope& scope, const QString& orderTypeId,
                                           bool value, bool storedValue) {
  const QString id = orderTypeId.trimmed();
  if (id.isEmpty()) return;
  LocalDataSource source(preferences_);
  Json object = readObject(source, key);
  const std::string scopeName = scopeKey(scope).toStdString();
  // An entry that is not an object is replaced by a new one, as ids could not be set in it.
  Json entry = object.contains(scopeName) && object[scopeName].is_object() ? object[scopeName] : Json::object();
  if (value == storedValue) {
    entry[id.toStdString()] = storedValue;
  } else {
    entry.erase(id.toStdString());
  }
  // An emptied table-optional entry stays as the mark that the scope's old flags were imported.
  if (entry.empty() && key != tableOptionalKey()) {
    object.erase(scopeName);
  } else {
    object[scopeName] = entry;
  }
  // The object still carries the other scopes' entries read above, which is why it can be written
  // back whole.
  source.writeJson(key, object);
}

QCoro::Task<> OrderTypeLocalPrefsStore::setTableSelectionOptional(CatalogScope scope, QString orderTypeId,
                                                                  bool optional) {
  // The old flags are imported first, so this change applies on top of them and they are not imported
  // again later. The flag is stored through a copy: the store may be gone once the import is done.
  OrderTypeLocalPrefsStore self = *this;
  co_await self.migrateFromSqliteIfNeeded(scope);
  self.setBoolFlag(tableOptionalKey(), scope, orderTypeId, optional, true);
}

QCoro::Task<> OrderTypeLocalPrefsStore::setShowUnpaidBill(CatalogScope scope, QString orderTypeId, bool show) {
  // False is the stored value here because the bill is shown by default. As this is a coroutine, a
  // write error reaches the caller when the task is awaited.
  setBoolFlag(showUnpaidBillKey(), scope, orderTypeId, show, false);
  co_return;
}

QCoro::Task<bool> OrderTypeLocalPrefsStore::isTableSelectionOptional(CatalogScope scope, QString orderTypeId) {
  // This goes through the map getter, so even asking about a single order type can set off the
  // import.
  const QHash<QString, bool> map = co_await getOptionalTableMap(scope);
  co_return map.value(orderTypeId.trimmed(), false);
}

QCoro::Task<bool> OrderTypeLocalPrefsStore::isShowUnpaidBill(CatalogScope scope, QString orderTypeId) {
  const QHash<QString, bool> map = co_await getShowUnpaidBillMap(scope);
  // An order type without a stored flag shows its unpaid bill, the same default as in
  // mergeLocalPrefs.
  co_return map.value(orderTypeId.trimmed(), true);
}

}  // namespace orvo
