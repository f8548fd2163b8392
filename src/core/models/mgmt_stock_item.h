#pragma once

// One row of the stock page (built in memory, never stored) and the class of its quantity.
#include <QString>
#include <QtGlobal>

namespace orvo {

enum class StockQuantityStatus { negative, nonZero, zero };

// "StockQuantityStatus." followed by the value's name.
QString toString(StockQuantityStatus status);

struct MgmtStockItem {
  qint64 code = 0;
  QString name;
  QString group;
  double quantity = 0;  // may be negative
  QString unit;
  double costPrice = 0;
  double cost = 0;
  double costIncludingTax = 0;
  double value = 0;
  double valueIncludingTax = 0;

  // Below 0: negative; exactly 0: zero; anything else (not a number too): nonZero.
  StockQuantityStatus status() const;

  bool operator==(const MgmtStockItem&) const = default;
};

StockQuantityStatus stockQuantityStatusOf(double quantity);

}  // namespace orvo
