/*
 * Fills MgmtProduct from two sources: a back-end JSON record, read leniently with fallbacks from
 * one key to another, and a Product of the selling side, whose values are already typed. Both
 * paths settle a numeric code, derive whichever price is missing from the VAT rate and mark the
 * result as synced. Malformed prices and dates fall back to 0 or absent, but an id or stock of the
 * wrong JSON type throws out of fromApiJson, and no product is returned.
 */
#include "core/mappers/mgmt_product_mapper.h"

#include <cmath>
#include <string>

#include "core/mappers/pos_product_mapper.h"
#include "core/models/record_format_error.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "core/utils/vat_pricing.h"

namespace orvo {
namespace {

// An id or a count: a number truncated toward zero, or a text holding a number (the back end sends
// decimal columns such as stock as "12.000"). Absent for null, for a text without a number and
// for a value beyond the 64-bit range; a flag, list or object is not an id.
std::optional<qint64> idNumber(const Json& object, std::string_view key) {
  const Json* value = firstPresent(object, key);
  if (value == nullptr) return std::nullopt;
  // A signed integer always fits and is returned exactly. An unsigned one may exceed the signed
  // range, so it goes on to the range check below.
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<qint64>();
  std::optional<double> number;
  if (value->is_number()) {
    number = value->get<double>();
  } else if (value->is_string()) {
    number = numberOf(*value);
  } else {
    throw RecordFormatError("product record: \"" + std::string(key) + "\" is not a number");
  }
  if (!number) return std::nullopt;
  const double d = std::trunc(*number);
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // Casting a double outside the range is undefined behaviour. The upper bound is exclusive
  // because 2^63 itself does not fit, and the negated form also rejects NaN.
  if (!(d >= -kLimit && d < kLimit)) return std::nullopt;
  return static_cast<qint64>(d);
}

// Turns 0 and negative numbers into absent, so that callers can move on to their next source.
std::optional<qint64> positive(std::optional<qint64> value) {
  return value && *value > 0 ? value : std::nullopt;
}

// Absent gives 0; a number as it is; anything else parsed from its text form, 0 when that fails.
double toDouble(const Json& object, std::string_view key) { return numberOf(object, key).value_or(0.0); }

std::optional<QDateTime> parseDate(const Json& object, std::string_view key) {
  const Json* value = firstPresent(object, key);
  if (value == nullptr) return std::nullopt;
  const QDateTime time = QDateTime::fromString(jsonTextForm(*value), Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  return time;
}

qint64 resolveCode(const Json& record) {
  // An "id" of 0 or below falls through to "product_no", where a whole number of any sign is
  // accepted; 0 means that neither gave a code. An "id" of the wrong type throws before
  // "product_no" is tried.
  if (const auto id = positive(idNumber(record, "id"))) return *id;
  const QString productNo = readText(record, "product_no");
  if (!productNo.isEmpty()) {
    if (const auto number = parseWholeNumber(productNo.trimmed())) return *number;
  }
  return 0;
}

std::vector<qint64> parseAddonGroupIds(const Json& record) {
  std::vector<qint64> ids;
  const Json* groups = firstPresent(record, "addon_groups");
  if (groups == nullptr || !groups->is_array()) return ids;
  // Elements that are not objects and ids not above 0 are skipped, but an id that is a flag, list
  // or object still throws. Order and duplicates are kept.
  for (const Json& group : *groups) {
    if (!group.is_object()) continue;
    if (const auto id = positive(idNumber(group, "id"))) ids.push_back(*id);
  }
  return ids;
}

std::optional<qint64> resolveParentProductId(const Json& record) {
  // A "product_id" of 0 counts as missing, so the nested product's id is tried next.
  if (const auto id = positive(idNumber(record, "product_id"))) return id;
  if (const Json* product = firstPresentObject(record, "product")) return positive(idNumber(*product, "id"));
  return std::nullopt;
}

QString taxesLabel(double vatRate) { return vatRate > 0 ? vatRateLabel(vatRate) : QString(); }

}  // namespace

MgmtProduct MgmtProductMapper::fromApiJson(const Json& record) {
  MgmtProduct p;
  p.code = resolveCode(record);
  p.name = readText(record, {"product_name", "name"});
  const Json* category = firstPresentObject(record, "category");
  p.group = category != nullptr && firstPresent(*category, "name") != nullptr ? readText(*category, "name")
                                                                               : QStringLiteral("Products");
  p.barcode = readText(record, {"barcode", "product_no"});
  p.cost = toDouble(record, "cost_price");
  p.salePriceExTax = toDouble(record, "price");
  p.vatRate = toDouble(record, "vat_rate");
  p.taxes = readText(record, "tax_display");
  if (p.taxes.isEmpty()) p.taxes = taxesLabel(p.vatRate);
  p.taxCode = readText(record, "tax_code");
  // A price with VAT sent by the back end wins over the computed one, even when it is 0. Otherwise
  // a price of 10 at a rate of 15 gives 10 * 1.15 = 11.5.
  if (firstPresent(record, "price_incl_vat") != nullptr)
    p.salePrice = toDouble(record, "price_incl_vat");
  else if (p.vatRate > 0)
    p.salePrice = p.salePriceExTax * (p.vatRate / 100 + 1);
  else
    p.salePrice = p.salePriceExTax;
  const QString status = readText(record, "status");
  // A record without a status counts as active; a status other than "active" in any case makes the
  // product inactive.
  p.active = status.isEmpty() || status.compare(u"active", Qt::CaseInsensitive) == 0;
  if (const Json* unit = firstPresentObject(record, "unit")) p.unit = readText(*unit, {"short_name", "name"});
  p.narration = readText(record, "narration");
  p.categoryId = readOptionalText(record, "category_id");
  if (!p.categoryId && category != nullptr) p.categoryId = readOptionalText(*category, "id");
  p.addonGroupIds = parseAddonGroupIds(record);
  p.productSkuId = idNumber(record, "product_sku_id");
  p.parentProductId = resolveParentProductId(record);
  p.sortOrder = PosProductMapper::parseOrderIndex(record);
  // Stock is not passed through positive, so zero and negative amounts survive: "-2.500" becomes
  // -2.
  p.stock = idNumber(record, "stock");
  p.imageUrl = PosProductMapper::resolveImageUrl(readOptionalText(record, "thumb_nail"),
                                                 readOptionalText(record, "image"));
  p.createdAt = parseDate(record, "created_at");
  p.updatedAt = parseDate(record, "updated_at");
  p.syncStatus = SyncStatus::synced;
  return p;
}

MgmtProduct MgmtProductMapper::fromPosProduct(const Product& product, const QString& groupName) {
  MgmtProduct p;
  // The id is taken even when it is 0 or negative, unlike in resolveCode. When neither text is a
  // whole number, the code keeps the model's default.
  if (const auto id = parseWholeNumber(product.id.trimmed()))
    p.code = *id;
  else if (const auto number = parseWholeNumber(product.productNo.value_or(QString()).trimmed()))
    p.code = *number;
  p.name = product.name;
  p.group = groupName;
  p.barcode = product.barcode;
  // Without a net price above 0, the selling price is taken to include VAT and is divided back:
  // 11.5 at a rate of 15 gives 11.5 / 1.15 = 10. At a zero rate both prices are the same.
  if (product.priceExclVat && *product.priceExclVat > 0)
    p.salePriceExTax = *product.priceExclVat;
  else if (product.vatRate > 0 && product.price > 0)
    p.salePriceExTax = product.price / (1 + product.vatRate / 100);
  else
    p.salePriceExTax = product.price;
  p.taxes = taxesLabel(product.vatRate);
  p.vatRate = product.vatRate;
  p.salePrice = product.price;
  p.unit = product.unit;
  p.categoryId = product.categoryId;
  p.addonGroupIds = product.addonGroupIds;
  p.sortOrder = product.sortOrder;
  p.imageUrl = product.imageUrl;
  p.syncStatus = SyncStatus::synced;
  return p;
}

}  // namespace orvo
