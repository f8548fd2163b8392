#pragma once

// The branch's order types in the catalogue cache, with the two flags each terminal keeps for itself
// (order_type_local_prefs_store.h). There is no meta row: callers look at whether a read returns rows.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/order_type.h"

namespace orvo {

class PosCatalogDatabase;
class PreferenceStore;

class PosOrderTypesRepository {
public:
  PosOrderTypesRepository(std::shared_ptr<PosCatalogDatabase> database, std::shared_ptr<PreferenceStore> preferences);

  // Replaces the scope's order types in one transaction; a failure leaves the previous ones.
  QCoro::Task<> replaceOrderTypes(CatalogScope scope, std::vector<OrderType> orderTypes);
  // By sort order, then name, with both device flags at their defaults.
  QCoro::Task<std::vector<OrderType>> getOrderTypes(CatalogScope scope);
  // The same, with the device flags applied.
  QCoro::Task<std::vector<OrderType>> getOrderTypesWithLocalPrefs(CatalogScope scope);
  // The given order types (fresh from the back end, say) with the device flags applied.
  QCoro::Task<std::vector<OrderType>> mergeLocalPrefs(CatalogScope scope, std::vector<OrderType> orderTypes);

  QCoro::Task<> setTableSelectionOptional(CatalogScope scope, QString orderTypeId, bool optional);
  QCoro::Task<> setShowUnpaidBill(CatalogScope scope, QString orderTypeId, bool show);
  QCoro::Task<bool> isTableSelectionOptional(CatalogScope scope, QString orderTypeId);
  QCoro::Task<bool> isShowUnpaidBill(CatalogScope scope, QString orderTypeId);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
  std::shared_ptr<PreferenceStore> preferences_;
};

}  // namespace orvo
