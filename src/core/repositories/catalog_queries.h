#pragma once

// Reads of the catalogue cache that several operations share. Each runs on the database's worker with
// the connection it is given.
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "core/database/catalog_scope.h"
#include "core/models/addon_group.h"
#include "core/repositories/product_completion.h"

namespace orvo::catalog_queries {

// The scope's add-on groups by id; a row that does not read as a group is passed over, and a later row
// with the same id replaces an earlier one.
AddonGroupsById addonCatalog(SQLite::Database& db, const CatalogScope& scope);
// The scope's cached VAT rates by tax code.
TaxRatesByCode taxRates(SQLite::Database& db, const CatalogScope& scope);
// "SELECT COUNT(*) FROM <table> WHERE company_id = ? AND branch_id = ?" for a table of the schema.
qint64 countInScope(SQLite::Database& db, const char* table, const CatalogScope& scope);
// Binds the scope to parameters `first` and `first + 1`.
void bindScope(SQLite::Statement& statement, const CatalogScope& scope, int first = 1);
// Deletes the scope's rows of a table of the schema.
void deleteScopeRows(SQLite::Database& db, const char* table, const CatalogScope& scope);
// Inserts the scope's row of a meta table of the schema with the stamp, replacing the previous one.
void stampMeta(SQLite::Database& db, const char* table, const CatalogScope& scope, const QString& stamp);
// The current instant in the cache's form.
QString cacheStampNow();

}  // namespace orvo::catalog_queries
