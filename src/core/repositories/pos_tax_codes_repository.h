#pragma once

// The branch's tax codes in the catalogue cache, read by the products for their VAT rate.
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
#include "core/models/mgmt_tax_rate.h"
#include "core/models/tax_code.h"

namespace orvo {

class PosCatalogDatabase;

class PosTaxCodesRepository {
public:
  explicit PosTaxCodesRepository(std::shared_ptr<PosCatalogDatabase> database) : database_(std::move(database)) {}

  // Stores the codes in the order given and stamps the scope.
  QCoro::Task<> replaceLocal(CatalogScope scope, std::vector<TaxCode> taxCodes);
  // Every cached code, in the order handed over.
  QCoro::Task<std::vector<MgmtTaxRate>> getTaxRates(CatalogScope scope);
  QCoro::Task<bool> hasCache(CatalogScope scope);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo
