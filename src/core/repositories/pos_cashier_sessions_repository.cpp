/*
 * Caches cashier sessions per company and branch in one SQLite table and rebuilds them from their
 * stored JSON. A sync replaces the scope's rows and an upsert adds one and trims the rest, both
 * writing through insertSession; getSessions reads them back through sessionFromRow. Only the id
 * and the JSON are read back, while the scope and opening columns serve to filter and order the
 * rows.
 */
#include "core/repositories/pos_cashier_sessions_repository.h"

#include <SQLiteCpp/Statement.h>

#include <QList>

#include <memory>
#include <string>

#include "core/database/pos_catalog_database.h"
#include "core/repositories/catalog_queries.h"
#include "core/repositories/sql_columns.h"
#include "core/services/cashier_sessions_api.h"
#include "platform/sqlite/sqlite_database.h"

namespace orvo {

// Each database call is named before it is awaited: GCC 12 destroys a capturing lambda written inside a
// co_await expression twice.

namespace {

using catalog_queries::bindScope;

// insertSession binds by position, so its numbers must follow this column order; the scope takes
// places 2 and 3.
constexpr auto kInsertSession =
    "INSERT OR REPLACE INTO pos_cashier_sessions (id, company_id, branch_id, status, opened_at, closed_at, "
    "terminal_id, raw_json, cached_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

std::optional<QString> stampOf(const std::optional<QDateTime>& instant) {
  // An invalid date counts as a missing one. SQLite sorts NULL lowest, so in the descending order
  // used below a session without an opening comes last.
  if (!instant || !instant->isValid()) return std::nullopt;
  return cacheTimestamp(*instant);
}

void insertSession(SQLite::Statement& insert, const CatalogScope& scope, const CashierSession& session) {
  Json raw = session.raw;
  // Without usable JSON a record of just the id is stored, so the row can still be turned back
  // into a session.
  if (!raw.is_object() || raw.empty()) raw = Json{{"id", session.id.toStdString()}};
  sql::bindText(insert, 1, session.id);
  bindScope(insert, scope, 2);
  // Any lifecycle state other than open is stored as "closed".
  sql::bindText(insert, 4, session.lifecycleStatus() == CashierSessionLifecycleStatus::open
                               ? QStringLiteral("open")
                               : QStringLiteral("closed"));
  sql::bindText(insert, 5, stampOf(session.openedAt));
  sql::bindText(insert, 6, stampOf(session.closedAt));
  sql::bindInteger(insert, 7, session.terminalId());
  sql::bindText(insert, 8, QString::fromStdString(raw.dump()));
  sql::bindText(insert, 9, catalog_queries::cacheStampNow());
  insert.exec();
  // SQLite takes new bindings only on a reset statement, and syncFromApi uses this one for session
  // after session. All nine places are bound each time, so nothing of the previous session
  // remains.
  insert.reset();
}

CashierSession sessionFromRow(SQLite::Statement& query) {
  const QString id = sql::text(query, 0);
  const QString text = sql::optionalText(query, 1).value_or(QStringLiteral("{}"));
  // Text that does not parse gives a discarded value instead of an exception. That is not an
  // object, so the next line swaps in a record with the id alone and one bad row does not fail the
  // whole read.
  Json record = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) record = Json{{"id", id.toStdString()}};
  // The id column fills in for an id that the JSON lacks or holds as null.
  if (!record.contains("id") || record["id"].is_null()) record["id"] = id.toStdString();
  return CashierSession::fromApi(record);
}

}  // namespace

QCoro::Task<> PosCashierSessionsRepository::syncFromApi(std::shared_ptr<CashierSessionsApi> sessions,
                                                         CatalogScope scope) {
  // The database is taken before the list is fetched: whoever owns it may be gone by the time the answer
  // comes, and the connection held here stays usable.
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  const QList<CashierSession> fetched = co_await sessions->listSessions(1, kLimit);
  auto call = db->transaction([scope, fetched](SQLite::Database& c) {
    // The old rows go even when the fetched list is empty, so an empty answer leaves the scope
    // with no sessions.
    catalog_queries::deleteScopeRows(c, "pos_cashier_sessions", scope);
    SQLite::Statement insert(c, kInsertSession);
    for (const CashierSession& session : fetched) insertSession(insert, scope, session);
  });
  co_await std::move(call);
}

QCoro::Task<> PosCashierSessionsRepository::upsertSession(CatalogScope scope, CashierSession session) {
  // The id is what the trimming below deletes by, so a session without one is not stored.
  if (session.id.isEmpty()) co_return;
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  // The row and the trimming are separate statements: the row stays when trimming fails.
  auto call = db->run([scope, session](SQLite::Database& c) {
    SQLite::Statement insert(c, kInsertSession);
    insertSession(insert, scope, session);

    std::vector<QString> ids;
    SQLite::Statement query(c,
                            "SELECT id FROM pos_cashier_sessions WHERE company_id = ? AND branch_id = ? "
                            "ORDER BY opened_at DESC");
    bindScope(query, scope);
    while (query.executeStep()) ids.push_back(sql::text(query, 0));
    if (ids.size() <= static_cast<std::size_t>(kLimit)) return;
    SQLite::Statement remove(c, "DELETE FROM pos_cashier_sessions WHERE company_id = ? AND branch_id = ? AND id = ?");
    // The ids run from newest to oldest, so those from index 20 on are surplus. With 21 rows only
    // ids[20] goes, and that can be the session just written if it opened earliest or has no
    // opening.
    for (std::size_t i = kLimit; i < ids.size(); ++i) {
      bindScope(remove, scope);
      sql::bindText(remove, 3, ids[i]);
      remove.exec();
      remove.reset();
    }
  });
  co_await std::move(call);
}

QCoro::Task<std::vector<CashierSession>> PosCashierSessionsRepository::getSessions(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    // The limit is written out in the text, so it has to be changed together with kLimit.
    SQLite::Statement query(c,
                            "SELECT id, raw_json FROM pos_cashier_sessions WHERE company_id = ? AND branch_id = ? "
                            "ORDER BY opened_at DESC LIMIT 20");
    bindScope(query, scope);
    std::vector<CashierSession> sessions;
    while (query.executeStep()) sessions.push_back(sessionFromRow(query));
    return sessions;
  });
  co_return co_await std::move(call);
}

}  // namespace orvo
