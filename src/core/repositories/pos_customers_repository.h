#pragma once

// The branch's customers in the catalogue cache, and the customer search of the customer lists.
// Replacing a scope's list runs in one transaction (delete the scope's rows, insert the new ones, stamp
// the scope); reads come in the list's own order. Database failures reach the caller, and a failed
// transaction leaves the scope's previous rows as they were.
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/mgmt_customer.h"

namespace orvo {

class PosCatalogDatabase;

class PosCustomersRepository {
public:
  explicit PosCustomersRepository(std::shared_ptr<PosCatalogDatabase> database) : database_(std::move(database)) {}

  // Stores the customers that have a name and stamps the scope. A customer is kept under its id, else
  // its code, else its name (each trimmed).
  QCoro::Task<> replaceLocal(CatalogScope scope, std::vector<MgmtCustomer> customers);
  // Writes one customer; one without a name is ignored.
  QCoro::Task<> upsertCustomer(CatalogScope scope, MgmtCustomer customer);
  // The cached customers with a name, by their search text without regard to case. A stored record that
  // is not JSON fails the read.
  QCoro::Task<std::vector<MgmtCustomer>> getCustomers(CatalogScope scope);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
};

// The customers whose field, chosen by `searchField` ("Code", "Tax number", "Email", otherwise the
// name), contains the query ignoring case; all of them for a blank query. Order is kept.
std::vector<MgmtCustomer> filterCustomers(const std::vector<MgmtCustomer>& customers, const QString& query,
                                          const QString& searchField = QStringLiteral("Name"));

// The text a cached customer is ordered by: its name, English name, Arabic name, code, tax number,
// e-mail and phone, joined with blanks, in lower case.
QString customerSearchText(const MgmtCustomer& customer);

}  // namespace orvo
