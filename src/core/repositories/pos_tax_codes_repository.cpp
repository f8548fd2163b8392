/*
 * Stores a scope's tax codes in list order and returns them as the tax rates the readers use.
 * Besides the rows it stamps a meta table, and hasCache looks at that table instead of the codes.
 * So a scope whose stored list was empty still counts as cached, which getTaxRates alone could not
 * tell from one never filled.
 */
#include "core/repositories/pos_tax_codes_repository.h"

#include <SQLiteCpp/Statement.h>

#include <memory>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/sql_columns.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

using catalog_queries::bindScope;
using catalog_queries::cacheStampNow;
using catalog_queries::deleteScopeRows;
using catalog_queries::stampMeta;

QCoro::Task<> PosTaxCodesRepository::replaceLocal(CatalogScope scope, std::vector<TaxCode> taxCodes) {
  const QString stamp = cacheStampNow();
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, taxCodes, stamp](SQLite::Database& c) {
    deleteScopeRows(c, "pos_tax_codes", scope);
    SQLite::Statement insert(c,
                             "INSERT OR REPLACE INTO pos_tax_codes (code, company_id, branch_id, label, description, "
                             "vat_rate, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Counts up from 0 over the list and becomes sort_order, the first key getTaxRates sorts by.
    qint64 position = 0;
    for (const TaxCode& taxCode : taxCodes) {
      sql::bindText(insert, 1, taxCode.code);
      bindScope(insert, scope, 2);
      sql::bindText(insert, 4, taxCode.label);
      sql::bindText(insert, 5, taxCode.description);
      sql::bindReal(insert, 6, taxCode.vatRate);
      sql::bindInteger(insert, 7, position++);
      insert.exec();
      insert.reset();
    }
    // Inside the transaction, so the stamp and the rows are committed together and a failed insert
    // leaves no new stamp.
    stampMeta(c, "pos_tax_codes_meta", scope, stamp);
  });
  co_await std::move(call);
}

QCoro::Task<std::vector<MgmtTaxRate>> PosTaxCodesRepository::getTaxRates(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    // Rows with the same sort_order fall back to rowid, which keeps their order stable between
    // reads.
    SQLite::Statement query(c,
                            "SELECT code, label, description, vat_rate FROM pos_tax_codes "
                            "WHERE company_id = ? AND branch_id = ? ORDER BY sort_order ASC, rowid ASC");
    bindScope(query, scope);
    std::vector<MgmtTaxRate> rates;
    while (query.executeStep()) {
      // The columns are read by their place in the SELECT. A NULL rate becomes 0, so the caller
      // cannot tell it from a real zero rate.
      rates.push_back(MgmtTaxRate{.code = sql::text(query, 0),
                                  .label = sql::text(query, 1),
                                  .description = sql::text(query, 2),
                                  .vatRate = sql::optionalNumber(query, 3).value_or(0)});
    }
    return rates;
  });
  co_return co_await std::move(call);
}

// Counts meta rows, so it answers whether a list was ever stored, not whether it holds any codes.
QCoro::Task<bool> PosTaxCodesRepository::hasCache(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run(
      [scope](SQLite::Database& c) { return catalog_queries::countInScope(c, "pos_tax_codes_meta", scope) > 0; });
  co_return co_await std::move(call);
}

}  // namespace orvo
