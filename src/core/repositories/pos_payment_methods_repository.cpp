/*
 * Caches a scope's payment methods and hands back the active ones in the order they were given.
 * The position in the incoming list becomes the stored sort order, which is what the read sorts
 * by. Inactive methods are stored too and filtered out only on reading, so hasCache can be true
 * while getMethods returns an empty list.
 */
#include "core/repositories/pos_payment_methods_repository.h"

#include <SQLiteCpp/Statement.h>

#include <memory>
#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/sql_columns.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

using catalog_queries::bindScope;
using catalog_queries::cacheStampNow;
using catalog_queries::deleteScopeRows;
using catalog_queries::stampMeta;

// The trimmed text, absent when the value is NULL or the text is blank.
std::optional<QString> nullableString(SQLite::Statement& query, int column) {
  const std::optional<QString> text = sql::optionalText(query, column);
  // NULL and blank text end up the same, so callers have a single "not set" case to handle.
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace

// The methods' own sortOrder is ignored: two methods arriving with 30 and 10 are stored as 0 and 1
// and keep that order. Since no stamp is written, an empty list leaves hasCache false.
QCoro::Task<> PosPaymentMethodsRepository::replaceLocal(CatalogScope scope, std::vector<PosPaymentMethod> methods) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, methods](SQLite::Database& c) {
    deleteScopeRows(c, "pos_payment_methods", scope);
    SQLite::Statement insert(c,
                             "INSERT OR REPLACE INTO pos_payment_methods (id, company_id, branch_id, method_key, label, "
                             "sort_order, is_active, icon, text_color, background_color) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    qint64 position = 0;
    for (const PosPaymentMethod& method : methods) {
      sql::bindText(insert, 1, method.id);
      bindScope(insert, scope, 2);
      sql::bindText(insert, 4, method.methodKey);
      sql::bindText(insert, 5, method.label);
      // Inactive methods use up a position as well. If the second of three is inactive, getMethods
      // returns sort orders 0 and 2, so the numbers give an order and not an index.
      sql::bindInteger(insert, 6, position++);
      sql::bindInteger(insert, 7, method.isActive ? 1 : 0);
      // Icon and colours are written as they come; blank text is turned into an absent value only
      // when it is read, by nullableString.
      sql::bindText(insert, 8, method.icon);
      sql::bindText(insert, 9, method.textColor);
      sql::bindText(insert, 10, method.backgroundColor);
      insert.exec();
      // Needed before the next round can bind, as SQLite rejects bindings on a statement that was
      // stepped and not reset.
      insert.reset();
    }
  });
  co_await std::move(call);
}

QCoro::Task<std::vector<PosPaymentMethod>> PosPaymentMethodsRepository::getMethods(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    // The column order is repeated by number in the loop below. A row whose is_active is NULL does
    // not pass the filter.
    SQLite::Statement query(c,
                            "SELECT id, method_key, label, sort_order, is_active, icon, text_color, background_color "
                            "FROM pos_payment_methods WHERE company_id = ? AND branch_id = ? AND is_active = 1 "
                            "ORDER BY sort_order ASC");
    bindScope(query, scope);
    std::vector<PosPaymentMethod> methods;
    while (query.executeStep()) {
      PosPaymentMethod method;
      method.id = sql::text(query, 0);
      method.methodKey = sql::text(query, 1);
      method.label = sql::text(query, 2);
      method.sortOrder = sql::optionalInteger(query, 3).value_or(0);
      method.isActive = sql::isOne(query, 4, 1);
      method.icon = nullableString(query, 5);
      method.textColor = nullableString(query, 6);
      method.backgroundColor = nullableString(query, 7);
      methods.push_back(std::move(method));
    }
    return methods;
  });
  co_return co_await std::move(call);
}

// Counts the method rows themselves, with no regard to is_active.
QCoro::Task<bool> PosPaymentMethodsRepository::hasCache(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run(
      [scope](SQLite::Database& c) { return catalog_queries::countInScope(c, "pos_payment_methods", scope) > 0; });
  co_return co_await std::move(call);
}

}  // namespace orvo
