#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// One selling unit of a product (a piece, a box of twelve) with its own barcode, price and stock.
struct ProductPackaging {
  qint64 id = 0;  // 0 when unreadable; such a packaging is dropped by every list reader
  QString unitName;
  QString barcode;
  double conversionFactor = 1;  // base units in one unit of this packaging
  double salePrice = 0;         // excluding VAT
  std::optional<double> minPrice;
  std::optional<double> maxPrice;
  std::optional<double> salePriceInclVat;
  bool isBase = false;
  bool allowFractional = false;
  std::optional<double> availableQuantity;  // in units of this packaging; absent when not tracked
  bool canFulfill = true;

  // "unit_name" (else "name") and "barcode" trimmed; numbers as numbers or numeric texts;
  // "is_base" and "allow_fractional" true for true, 1 or "1"; "can_fulfill" false only for false,
  // 0 or "0".
  static ProductPackaging fromJson(const Json& j);
  // The twelve keys in field order, absent values as null; fromJson reads it back equal.
  Json toJson() const;

  // The unit price including VAT: the sale price with VAT when above 0, else the sale price with `vatRate`
  // (percent) added.
  double unitPriceInclVat(double vatRate) const;

  // A copy with the stock fields replaced.
  ProductPackaging copyWith(std::optional<double> availableQuantity, bool canFulfill) const;

  bool operator==(const ProductPackaging&) const = default;
};

}  // namespace orvo
