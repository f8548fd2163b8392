#pragma once

// The branch's payment methods in the catalogue cache.
// Replacing a scope's list runs in one transaction (delete the scope's rows, insert the new ones); reads
// come in the list's own order. Database failures reach the caller, and a failed transaction
// leaves the scope's previous rows as they were.
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/pos_payment_method.h"

namespace orvo {

class PosCatalogDatabase;

class PosPaymentMethodsRepository {
public:
  explicit PosPaymentMethodsRepository(std::shared_ptr<PosCatalogDatabase> database) : database_(std::move(database)) {}

  // Stores the methods in the order given (their position is their stored sort order); no meta row.
  QCoro::Task<> replaceLocal(CatalogScope scope, std::vector<PosPaymentMethod> methods);
  // The active methods, in the order they were handed over.
  QCoro::Task<std::vector<PosPaymentMethod>> getMethods(CatalogScope scope);
  // Whether the scope has any method, active or not.
  QCoro::Task<bool> hasCache(CatalogScope scope);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo
