/*
 * Runs the parameterised statements that work on one company and branch of the catalogue cache:
 * reading add-on groups and tax rates, counting or deleting rows, and stamping a meta table. Each
 * statement has company_id and branch_id as its first two parameters, so bindScope fills them, and
 * a further value such as the stamp follows at parameter 3. Nothing here opens a transaction or
 * keeps state between calls, so a delete and a stamp that must stand or fall together need a
 * transaction around both calls.
 */
#include "core/repositories/catalog_queries.h"

#include <SQLiteCpp/Statement.h>

#include <string>

#include "core/repositories/catalog_rows.h"
#include "core/repositories/sql_columns.h"
#include "platform/async/clock.h"

namespace orvo::catalog_queries {

void bindScope(SQLite::Statement& statement, const CatalogScope& scope, int first) {
  sql::bindText(statement, first, scope.companyId);
  sql::bindText(statement, first + 1, scope.branchId);
}

AddonGroupsById addonCatalog(SQLite::Database& db, const CatalogScope& scope) {
  AddonGroupsById catalogue;
  SQLite::Statement query(db, "SELECT group_json FROM pos_addon_groups WHERE company_id = ? AND branch_id = ?");
  bindScope(query, scope);
  while (query.executeStep()) {
    const AddonGroupRow row{.groupJson = sql::optionalText(query, 0)};
    // Only the JSON of the row is filled in, because addonGroupFromRow looks at nothing else: the
    // key used here is the id inside the JSON, not the table's id column.
    if (std::optional<AddonGroup> group = addonGroupFromRow(row)) catalogue[group->id] = std::move(*group);
  }
  return catalogue;
}

TaxRatesByCode taxRates(SQLite::Database& db, const CatalogScope& scope) {
  TaxRatesByCode rates;
  SQLite::Statement query(db, "SELECT code, vat_rate FROM pos_tax_codes WHERE company_id = ? AND branch_id = ?");
  bindScope(query, scope);
  while (query.executeStep()) addTaxRate(rates, sql::text(query, 0), sql::optionalNumber(query, 1).value_or(0));
  return rates;
}

qint64 countInScope(SQLite::Database& db, const char* table, const CatalogScope& scope) {
  // The table name is a constant of the caller, never outside text.
  SQLite::Statement query(db, std::string("SELECT COUNT(*) FROM ") + table + " WHERE company_id = ? AND branch_id = ?");
  bindScope(query, scope);
  if (!query.executeStep()) return 0;
  return sql::optionalInteger(query, 0).value_or(0);
}

void deleteScopeRows(SQLite::Database& db, const char* table, const CatalogScope& scope) {
  // The table name is a constant of the caller, never outside text.
  SQLite::Statement statement(db, std::string("DELETE FROM ") + table + " WHERE company_id = ? AND branch_id = ?");
  bindScope(statement, scope);
  statement.exec();
}

void stampMeta(SQLite::Database& db, const char* table, const CatalogScope& scope, const QString& stamp) {
  // The table name is a constant of the caller, never outside text.
  SQLite::Statement insert(db, std::string("INSERT OR REPLACE INTO ") + table +
                                   " (company_id, branch_id, last_synced_at) VALUES (?, ?, ?)");
  bindScope(insert, scope);
  sql::bindText(insert, 3, stamp);
  insert.exec();
}

QString cacheStampNow() { return cacheTimestamp(systemClock().now()); }

}  // namespace orvo::catalog_queries
