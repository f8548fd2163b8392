/*
 * Keeps a scope's customers as whole JSON records in SQLite and searches customer lists in memory.
 * Both writes go through insertCustomer, which derives the row id and the search text from the
 * record, so these columns always follow the JSON written with them. Reads take only the JSON
 * back, in the order of the stored search text, and drop whatever decodes to a customer without a
 * name. The search works on a list already read and needs no database.
 */
#include "core/repositories/pos_customers_repository.h"

#include <SQLiteCpp/Statement.h>

#include <QStringList>

#include <memory>
#include <stdexcept>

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

// Both callers of insertCustomer skip blank names first, so the last fallback always yields text
// and no row gets an empty id. With id " " and code " C7 " the row id is "C7".
QString customerRowId(const MgmtCustomer& customer) {
  const QString id = customer.id.trimmed();
  if (!id.isEmpty()) return id;
  const QString code = customer.code.trimmed();
  if (!code.isEmpty()) return code;
  return customer.name.trimmed();
}

// The placeholders are bound by position in insertCustomer, so a new column needs a change in both
// places. Where a row breaks a unique key, OR REPLACE lets the later one win instead of failing
// the whole write.
constexpr auto kInsertCustomer =
    "INSERT OR REPLACE INTO pos_customers (id, company_id, branch_id, customer_json, search_text, cached_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";

void insertCustomer(SQLite::Statement& insert, const CatalogScope& scope, const MgmtCustomer& customer) {
  sql::bindText(insert, 1, customerRowId(customer));
  bindScope(insert, scope, 2);
  // The full record is stored, so a new customer member needs no new column as long as toJson and
  // fromJson carry it.
  sql::bindText(insert, 4, QString::fromStdString(customer.toJson().dump()));
  sql::bindText(insert, 5, customerSearchText(customer));
  sql::bindText(insert, 6, cacheStampNow());
  insert.exec();
  // SQLite refuses new bindings on a statement that has been stepped but not reset, so the loop in
  // replaceLocal depends on this.
  insert.reset();
}

// A NULL, empty or non-object record gives a default customer, which getCustomers drops unless it
// has a name. Text that cannot be parsed throws instead.
MgmtCustomer customerFromRow(SQLite::Statement& query) {
  const std::optional<QString> text = sql::optionalText(query, 0);
  if (!text || text->isEmpty()) return MgmtCustomer{};
  const Json decoded = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
  if (decoded.is_discarded()) throw std::runtime_error("a cached customer record is not JSON");
  if (!decoded.is_object()) return MgmtCustomer{};
  return MgmtCustomer::fromJson(decoded);
}

}  // namespace

QCoro::Task<> PosCustomersRepository::replaceLocal(CatalogScope scope, std::vector<MgmtCustomer> customers) {
  // Taken before the database is awaited, so the scope's stamp is never later than the rows it
  // covers.
  const QString stamp = cacheStampNow();
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->transaction([scope, customers, stamp](SQLite::Database& c) {
    // Deleting first removes customers that are no longer in the list. An empty list therefore
    // clears the scope, and the scope is still stamped.
    deleteScopeRows(c, "pos_customers", scope);
    SQLite::Statement insert(c, kInsertCustomer);
    for (const MgmtCustomer& customer : customers) {
      if (!customer.name.trimmed().isEmpty()) insertCustomer(insert, scope, customer);
    }
    stampMeta(c, "pos_customers_meta", scope, stamp);
  });
  co_await std::move(call);
}

// Leaves the scope's stamp as it is, since one customer does not make the list complete. A single
// statement is atomic by itself, so plain run is enough here.
QCoro::Task<> PosCustomersRepository::upsertCustomer(CatalogScope scope, MgmtCustomer customer) {
  if (customer.name.trimmed().isEmpty()) co_return;
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope, customer](SQLite::Database& c) {
    SQLite::Statement insert(c, kInsertCustomer);
    insertCustomer(insert, scope, customer);
  });
  co_await std::move(call);
}

QCoro::Task<std::vector<MgmtCustomer>> PosCustomersRepository::getCustomers(CatalogScope scope) {
  const std::shared_ptr<SqliteDatabase> db = co_await database_->database();
  auto call = db->run([scope](SQLite::Database& c) {
    SQLite::Statement query(c,
                            "SELECT customer_json FROM pos_customers WHERE company_id = ? AND branch_id = ? "
                            "ORDER BY search_text COLLATE NOCASE ASC");
    bindScope(query, scope);
    std::vector<MgmtCustomer> customers;
    while (query.executeStep()) {
      MgmtCustomer customer = customerFromRow(query);
      if (!customer.name.trimmed().isEmpty()) customers.push_back(std::move(customer));
    }
    return customers;
  });
  co_return co_await std::move(call);
}

// Empty fields keep their blank: name "Ali", code "C7" and phone "55" give "ali", three blanks,
// "c7", three blanks, "55". The name comes first so that the cached list reads by name.
QString customerSearchText(const MgmtCustomer& customer) {
  return QStringList{customer.name,      customer.nameEn, customer.nameAr, customer.code,
                     customer.taxNumber, customer.email,  customer.phone}
      .join(QLatin1Char(' '))
      .toLower();
}

std::vector<MgmtCustomer> filterCustomers(const std::vector<MgmtCustomer>& customers, const QString& query,
                                          const QString& searchField) {
  // Only the query is trimmed, and both sides are lowered before comparing: " C7 " becomes "c7"
  // and finds the code "AC71".
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return customers;
  // The field names are matched exactly, so "code" in lower case searches the name. The reference
  // return type avoids copying a string for each customer.
  const auto field = [&searchField](const MgmtCustomer& customer) -> const QString& {
    if (searchField == QLatin1String("Code")) return customer.code;
    if (searchField == QLatin1String("Tax number")) return customer.taxNumber;
    if (searchField == QLatin1String("Email")) return customer.email;
    return customer.name;
  };
  std::vector<MgmtCustomer> found;
  for (const MgmtCustomer& customer : customers) {
    if (field(customer).toLower().contains(q)) found.push_back(customer);
  }
  return found;
}

}  // namespace orvo
