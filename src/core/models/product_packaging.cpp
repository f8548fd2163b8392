/*
 * Holds the pricing rule shared by products and packagings, and the JSON form of a packaging.
 * Product::settleSellingPrice calls sellingPriceInclVat directly, while unitPriceInclVat applies
 * it to a packaging's own prices, so both follow the same rule.
 */
#include "core/models/product_packaging.h"

#include <algorithm>
#include <cmath>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_flags.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

}  // namespace

double sellingPriceInclVat(double priceInclVat, double priceExclVat, double vatRate) {
  // A negative or non-finite rate counts as 0, which keeps the factor at 1 or more, so the
  // division below cannot meet zero. A rate of 15 gives 1.15.
  const double factor = 1 + (std::isfinite(vatRate) ? std::max(vatRate, 0.0) : 0.0) / 100;
  const bool hasInclVat = std::isfinite(priceInclVat) && priceInclVat > 0;
  const bool hasExclVat = std::isfinite(priceExclVat) && priceExclVat > 0;
  if (!hasExclVat) return hasInclVat ? priceInclVat : 0.0;
  const double fromExclVat = priceExclVat * factor;
  if (!hasInclVat) return fromExclVat;
  // Both directions are tried because either price may be the rounded one. 8.70 * 1.15 is 10.005,
  // which can land a halala away from 10.00, but 10.00 / 1.15 is 8.6957, which rounds to 8.70, so
  // the pair still matches.
  const bool withinRounding = moneyCents(fromExclVat) == moneyCents(priceInclVat) ||
                              moneyCents(priceInclVat / factor) == moneyCents(priceExclVat);
  return withinRounding ? priceInclVat : fromExclVat;
}

ProductPackaging ProductPackaging::fromJson(const Json& j) {
  ProductPackaging p;
  p.id = wholeNumberOf(j, "id").value_or(0);
  p.unitName = readTrimmedText(j, {"unit_name", "name"});
  p.barcode = readTrimmedText(j, "barcode");
  p.conversionFactor = numberOf(j, "conversion_factor").value_or(1.0);
  p.salePrice = numberOf(j, {"sale_price", "price"}).value_or(0.0);
  p.minPrice = numberOf(j, "min_price");
  p.maxPrice = numberOf(j, "max_price");
  p.salePriceInclVat = numberOf(j, "sale_price_incl_vat");
  p.isBase = isTrueOrTextOne(firstPresentValue(j, "is_base"));
  p.allowFractional = isTrueOrTextOne(firstPresentValue(j, "allow_fractional"));
  p.availableQuantity = numberOf(j, "available_quantity");
  // The default is the opposite of the two flags above: a record that says nothing about stock can
  // be fulfilled, but is neither base nor fractional.
  p.canFulfill = isNotFalseOrTextZero(firstPresentValue(j, "can_fulfill"));
  return p;
}

Json ProductPackaging::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["unit_name"] = unitName.toStdString();
  j["barcode"] = barcode.toStdString();
  j["conversion_factor"] = conversionFactor;
  j["sale_price"] = salePrice;
  j["min_price"] = optionalNumber(minPrice);
  j["max_price"] = optionalNumber(maxPrice);
  j["sale_price_incl_vat"] = optionalNumber(salePriceInclVat);
  j["is_base"] = isBase;
  j["allow_fractional"] = allowFractional;
  j["available_quantity"] = optionalNumber(availableQuantity);
  j["can_fulfill"] = canFulfill;
  return j;
}

double ProductPackaging::unitPriceInclVat(double vatRate) const {
  // An absent price with VAT is passed as 0, which the rule ignores, so the result comes from
  // salePrice: 20.00 at 15 % gives 23.00.
  return sellingPriceInclVat(salePriceInclVat.value_or(0.0), salePrice, vatRate);
}

// Both stock fields are always replaced: passing no quantity clears the old one, unlike
// Product::copyWith, where an empty field is kept.
ProductPackaging ProductPackaging::copyWith(std::optional<double> newAvailableQuantity, bool newCanFulfill) const {
  ProductPackaging copy = *this;
  copy.availableQuantity = newAvailableQuantity;
  copy.canFulfill = newCanFulfill;
  return copy;
}

}  // namespace orvo
