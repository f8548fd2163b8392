#pragma once

// Two settings each terminal keeps for itself per order type, per company and branch, and never sends
// to the back end: whether choosing a table is optional, and whether the unpaid-bill actions are shown.
//
// Each flag lives in one preference holding a JSON object: scope key (company id and branch id,
// trimmed, joined by "_") to an object of order-type id (trimmed) to the flag, with only the values
// that differ from the default stored ("pos_order_type_table_optional_v1": true entries, default
// false; "pos_order_type_show_unpaid_bill_v1": false entries, default true). A stored value counts as
// true when it is JSON true, the number 1 or the text "1". An unreadable preference reads as nothing
// stored.
//
// The table-optional flags of older versions lie in the cache table pos_order_type_local_prefs; they are
// imported into the preference once per scope, on the first read or change of a scope that has no entry
// yet. A scope whose last table-optional flag is cleared keeps an empty entry, so its old rows are not
// imported again over the user's choice.
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/order_type.h"

namespace orvo {

class PosCatalogDatabase;
class PreferenceStore;

class OrderTypeLocalPrefsStore {
public:
  static QString tableOptionalKey();   // "pos_order_type_table_optional_v1"
  static QString showUnpaidBillKey();  // "pos_order_type_show_unpaid_bill_v1"
  // The company id and the branch id, each trimmed, joined by "_".
  static QString scopeKey(const CatalogScope& scope);

  OrderTypeLocalPrefsStore(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<PosCatalogDatabase> database);

  // Order-type id to flag; the table-optional map after the one-time import of the scope's old rows.
  QCoro::Task<QHash<QString, bool>> getOptionalTableMap(CatalogScope scope);
  QCoro::Task<QHash<QString, bool>> getShowUnpaidBillMap(CatalogScope scope);

  // Copies of the order types with both flags taken from the maps (by trimmed id; the defaults when
  // absent).
  static std::vector<OrderType> mergeLocalPrefs(const std::vector<OrderType>& orderTypes,
                                                const QHash<QString, bool>& optionalTable,
                                                const QHash<QString, bool>& showUnpaidBill);

  // Stores the flag (nothing for a blank id), rewriting the whole preference. Throws PreferenceWriteError
  // when the store refuses.
  QCoro::Task<> setTableSelectionOptional(CatalogScope scope, QString orderTypeId, bool optional);
  QCoro::Task<> setShowUnpaidBill(CatalogScope scope, QString orderTypeId, bool show);
  QCoro::Task<bool> isTableSelectionOptional(CatalogScope scope, QString orderTypeId);
  QCoro::Task<bool> isShowUnpaidBill(CatalogScope scope, QString orderTypeId);

private:
  QCoro::Task<> migrateFromSqliteIfNeeded(CatalogScope scope);
  void setBoolFlag(const QString& key, const CatalogScope& scope, const QString& orderTypeId, bool value,
                   bool storedValue);

  std::shared_ptr<PreferenceStore> preferences_;
  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo
