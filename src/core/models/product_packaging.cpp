#include "core/models/product_packaging.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_flags.h"

namespace orvo {
namespace {

Json optionalNumber(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

}  // namespace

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
  if (salePriceInclVat && *salePriceInclVat > 0) return *salePriceInclVat;
  return vatRate > 0 ? salePrice * (1 + vatRate / 100) : salePrice;
}

ProductPackaging ProductPackaging::copyWith(std::optional<double> newAvailableQuantity, bool newCanFulfill) const {
  ProductPackaging copy = *this;
  copy.availableQuantity = newAvailableQuantity;
  copy.canFulfill = newCanFulfill;
  return copy;
}

}  // namespace orvo
