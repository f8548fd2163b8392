/*
 * Keeps a short list of recent invoices per scope, each as raw JSON beside columns derived from
 * it. Writes go through insertInvoice, which works those columns out anew from the JSON, and reads
 * go through invoiceFromRow, which supplies a missing id and rewrites the total. A sync replaces
 * the whole list, while an upsert adds one invoice and trims the rest. Cancelling reads a row,
 * changes its JSON and sends it back through the upsert, so the columns stay in step.
 */
#include "core/repositories/pos_recent_invoices_repository.h"

#include <SQLiteCpp/Statement.h>

#include <QList>

#include <memory>
#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/sql_columns.h"
#include "core/services/invoices_api.h"
#include "core/utils/invoice_readers.h"
#include "core/utils/money.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

using catalog_queries::bindScope;

// insertInvoice binds these ten by position, with the scope at 2 and 3. OR REPLACE is what lets
// upsertInvoice overwrite a row whose key is already there.
constexpr auto kInsertInvoice =
    "INSERT OR REPLACE INTO pos_recent_invoices (id, company_id, branch_id, irn, ref, created_at, total_amount, "
    "payment_status, raw_json, cached_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void insertInvoice(SQLite::Statement& insert, const CatalogScope& scope, const InvoiceRecord& invoice) {
  // An invoice without a readable date is stored with NULL rather than an invented time.
  // trimInvoices then falls back to cached_at, and getInvoices, sorting downwards, puts NULL last.
  const std::optional<QDateTime> created = resolveInvoiceDateTime(invoice.raw);
  sql::bindText(insert, 1, invoice.id);
  bindScope(insert, scope, 2);
  sql::bindText(insert, 4, resolveInvoiceIrn(invoice.raw));
  sql::bindText(insert, 5, resolveInvoiceRef(invoice.raw));
  sql::bindText(insert, 6, created ? std::optional<QString>(cacheTimestamp(*created)) : std::nullopt);
  sql::bindReal(insert, 7, resolveInvoiceTotalInclVat(invoice.raw));
  sql::bindText(insert, 8, pickInvoicePaymentStatus(invoice.raw));
  sql::bindText(insert, 9, QString::fromStdString(invoice.raw.dump()));
  // Renewed on every write, so writing an undated invoice again also makes it count as newer when
  // the scope is trimmed.
  sql::bindText(insert, 10, catalog_queries::cacheStampNow());
  insert.exec();
  insert.reset();
}

// Columns: id, raw_json.
InvoiceRecord invoiceFromRow(SQLite::Statement& query) {
  const QString id = sql::text(query, 0);
  const QString text = sql::optionalText(query, 1).value_or(QStringLiteral("{}"));
  Json raw = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  // Unreadable text and JSON that is not an object are replaced by a minimal record, so one bad
  // row does not fail the list. For the row id "A1", a stored [1] becomes {"id": "A1"}.
  if (!raw.is_object()) raw = Json{{"id", id.toStdString()}};
  // Only a missing or null id is filled in from the column; an id already in the JSON stays, even
  // if it differs.
  if (!raw.contains("id") || raw["id"].is_null()) raw["id"] = id.toStdString();
  // Without checkout arguments this only writes the total, so no payment is merged on reading.
  return enrichInvoiceForLocalCache(InvoiceRecord{id, std::move(raw)});
}

// Keeps the scope's twenty newest invoices. The ids to delete go into the statement as parameters.
void trimInvoices(SQLite::Database& db, const CatalogScope& scope) {
  std::vector<QString> ids;
  SQLite::Statement query(db,
                          "SELECT id FROM pos_recent_invoices WHERE company_id = ? AND branch_id = ? "
                          "ORDER BY COALESCE(created_at, cached_at) DESC");
  bindScope(query, scope);
  while (query.executeStep()) ids.push_back(sql::text(query, 0));
  if (ids.size() <= static_cast<std::size_t>(PosRecentInvoicesRepository::kLimit)) return;
  std::vector<QString> stale;
  // The ids are sorted newest first, so the surplus starts at index kLimit: with 23 rows, those at
  // 20, 21 and 22 are deleted.
  for (std::size_t i = PosRecentInvoicesRepository::kLimit; i < ids.size(); ++i) {
    if (!ids[i].isEmpty()) stale.push_back(ids[i]);
  }
  if (stale.empty()) return;
  std::string sql = "DELETE FROM pos_recent_invoices WHERE company_id = ? AND branch_id = ? AND id IN (";
  // Builds one placeholder per id; three stale ids give "?, ?, ?".
  for (std::size_t i = 0; i < stale.size(); ++i) sql += i == 0 ? "?" : ", ?";
  sql += ")";
  SQLite::Statement remove(db, sql);
  bindScope(remove, scope);
  // The scope takes parameters 1 and 2, and SQLite counts from 1, so the first id goes to 3.
  for (std::size_t i = 0; i < stale.size(); ++i) sql::bindText(remove, static_cast<int>(i) + 3, stale[i]);
  remove.exec();
}

}  // namespace

// Works on a copy and leaves the caller's record alone. The payment status is the switch: if it is
// absent or blank, a given method or cash amount is ignored.
InvoiceRecord enrichInvoiceForLocalCache(const InvoiceRecord& invoice,
                                         const std::optional<QString>& checkoutPaymentStatus,
                                         const std::optional<QString>& checkoutPaymentMethod,
                                         std::optional<double> checkoutCashPaid) {
  Json raw = invoice.raw;
  if (checkoutPaymentStatus && !checkoutPaymentStatus->trimmed().isEmpty()) {
    raw = applyCheckoutPaymentToInvoiceRaw(raw, checkoutCashPaid, checkoutPaymentMethod.value_or(QString()),
                                           *checkoutPaymentStatus);
  }
  // Has to follow the merge, so that the total is resolved from the JSON with the payment in it.
  // The JSON must be an object or null, because indexing an array by name throws.
  raw["total_incl_vat"] = formatMoney(resolveInvoiceTotalInclVat(raw)).toStdString();
  return InvoiceRecord{invoice.id, std::move(raw)};
}

QCoro::Task<> PosRecentInvoicesRepository::syncFromApi(std::shared_ptr<InvoicesApi> invoices, CatalogScope scope) {
  // The database is taken before the list is fetched: whoever owns it may be gone by the time the answer
  // comes, and the connection held here stays usable.
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // Awaited before the transaction starts, so the connection is not tied up in a transaction while
  // the back end answers.
  const QList<InvoiceRecord> fetched = co_await invoices->listInvoices(1, kLimit);
  auto call = db->transaction([scope, fetched](SQLite::Database& c) {
    // Also removes invoices that were upserted locally and are not in the fetched page.
    catalog_queries::deleteScopeRows(c, "pos_recent_invoices", scope);
    SQLite::Statement insert(c, kInsertInvoice);
    for (const InvoiceRecord& invoice : fetched) insertInvoice(insert, scope, invoice);
  });
  co_await std::move(call);
}

QCoro::Task<> PosRecentInvoicesRepository::upsertInvoice(CatalogScope scope, InvoiceRecord invoice) {
  if (invoice.id.isEmpty()) co_return;
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // Insert and trim commit together, so the extra row is not left behind if trimming fails. An
  // invoice dated earlier than the twenty already cached is inserted and then trimmed away again.
  auto call = db->transaction([scope, invoice](SQLite::Database& c) {
    SQLite::Statement insert(c, kInsertInvoice);
    insertInvoice(insert, scope, invoice);
    trimInvoices(c, scope);
  });
  co_await std::move(call);
}

QCoro::Task<std::vector<InvoiceRecord>> PosRecentInvoicesRepository::getInvoices(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    // The 20 repeats kLimit as a literal, so a new limit has to be set in both places.
    SQLite::Statement query(c,
                            "SELECT id, raw_json FROM pos_recent_invoices WHERE company_id = ? AND branch_id = ? "
                            "ORDER BY created_at DESC LIMIT 20");
    bindScope(query, scope);
    std::vector<InvoiceRecord> invoices;
    while (query.executeStep()) invoices.push_back(invoiceFromRow(query));
    return invoices;
  });
  co_return co_await std::move(call);
}

QCoro::Task<> PosRecentInvoicesRepository::patchInvoiceRaw(CatalogScope scope, QString invoiceId) {
  if (invoiceId.isEmpty()) co_return;
  // The write below goes through a copy: the repository this was called on may be released while the read
  // is out, and the copy holds the database as well.
  PosRecentInvoicesRepository self = *this;
  const std::shared_ptr<SqliteDatabase> db = co_await self.database_->database();
  auto call = db->run([scope, invoiceId](SQLite::Database& c) -> std::optional<InvoiceRecord> {
    SQLite::Statement query(c,
                            "SELECT id, raw_json FROM pos_recent_invoices "
                            "WHERE company_id = ? AND branch_id = ? AND id = ? LIMIT 1");
    bindScope(query, scope);
    // bindScope has filled the first two parameters, which leaves the third for the id.
    sql::bindText(query, 3, invoiceId);
    if (!query.executeStep()) return std::nullopt;
    return invoiceFromRow(query);
  });
  std::optional<InvoiceRecord> cached = co_await std::move(call);
  if (!cached) co_return;
  // invoiceFromRow always returns an object, so both members can be set by name whether or not
  // they were there.
  cached->raw["payment_status"] = "cancelled";
  cached->raw["status"] = "cancelled";
  // Going through the upsert works out the payment_status column again from the changed JSON,
  // where updating raw_json alone would leave it behind.
  co_await self.upsertInvoice(std::move(scope), std::move(*cached));
}

}  // namespace orvo
