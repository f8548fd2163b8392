/*
 * Classes a stock quantity by its sign and names the class; a row's status is computed from its
 * quantity on each call, never stored.
 */
#include "core/models/mgmt_stock_item.h"

namespace orvo {

QString toString(StockQuantityStatus status) {
  switch (status) {
    case StockQuantityStatus::negative: return QStringLiteral("StockQuantityStatus.negative");
    case StockQuantityStatus::nonZero: return QStringLiteral("StockQuantityStatus.nonZero");
    case StockQuantityStatus::zero: return QStringLiteral("StockQuantityStatus.zero");
  }
  // Reached only by a value outside the three enumerators; gives a null QString.
  return {};
}

StockQuantityStatus stockQuantityStatusOf(double quantity) {
  if (quantity < 0) return StockQuantityStatus::negative;
  if (quantity == 0) return StockQuantityStatus::zero;
  return StockQuantityStatus::nonZero;
}

StockQuantityStatus MgmtStockItem::status() const { return stockQuantityStatusOf(quantity); }

}  // namespace orvo
