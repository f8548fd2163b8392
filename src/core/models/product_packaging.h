#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The price with VAT a record (a product, a packaging) sells at, from its price with VAT and its price without
// VAT (each ignored when not above 0) and its VAT rate (percent; below 0 counts as 0). Both given and no more
// than a rounding apart (either one, to the halala, gives the other: 10.00 beside 8.70 at 15 %): the price
// with VAT. Further apart (63.25 beside 55.00 at 0 %): the price without VAT with the rate's VAT on top, as
// the invoice prices a line (its price without VAT and its rate), so the rate the invoice declares is the
// VAT charged. Only one given: that one (the price without VAT with the VAT on top); none: 0. Not rounded.
double sellingPriceInclVat(double priceInclVat, double priceExclVat, double vatRate);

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

  // The unit price including VAT the packaging sells at: sellingPriceInclVat of its sale prices with and
  // without VAT at `vatRate` (percent).
  double unitPriceInclVat(double vatRate) const;

  // A copy with the stock fields replaced.
  ProductPackaging copyWith(std::optional<double> availableQuantity, bool canFulfill) const;

  bool operator==(const ProductPackaging&) const = default;
};

}  // namespace orvo
