/*
 * Stores a product as JSON on the device, reads it back strictly, and makes edited copies. The
 * stored helpers share one pattern: an absent key gives an empty optional, which fromJson either
 * keeps or replaces with a default, while a number of the wrong kind ends in wrongKind. Times are
 * the lenient case and become absent when they cannot be parsed. Edits go through copyWith, which
 * leaves the original untouched and marks the copy pending.
 */
#include "core/models/mgmt_product.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/models/record_format_error.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// Never returns, so callers can use the value straight after their check without an else branch.
// The key goes into the message to show which member was at fault.
[[noreturn]] void wrongKind(std::string_view key, const char* expected) {
  throw RecordFormatError("stored product: \"" + std::string(key) + "\" is not " + expected);
}

std::optional<double> storedNumber(const Json& j, std::string_view key) {
  const Json* value = firstPresent(j, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) wrongKind(key, "a number");
  return value->get<double>();
}

qint64 truncated(const Json& value, std::string_view key) {
  // Has to precede the integer test, which is true for unsigned values too; a value above
  // INT64_MAX would then turn negative in the conversion.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
    wrongKind(key, "an integer in range");
  if (value.is_number_integer()) return value.get<qint64>();
  const double d = std::trunc(value.get<double>());
  // Every finite double in [-2^63, 2^63) converts exactly.
  constexpr double kLimit = 9223372036854775808.0;
  // Written as a negated range so that NaN, for which both comparisons are false, is rejected too.
  // The upper bound is exclusive because 2^63 itself does not fit in qint64.
  if (!(d >= -kLimit && d < kLimit)) wrongKind(key, "an integer in range");
  return static_cast<qint64>(d);
}

std::optional<qint64> storedInteger(const Json& j, std::string_view key) {
  const Json* value = firstPresent(j, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) wrongKind(key, "a number");
  return truncated(*value, key);
}

std::optional<QDateTime> storedTime(const Json& j, std::string_view key) {
  const Json* value = firstPresent(j, key);
  if (value == nullptr) return std::nullopt;
  const QDateTime time = QDateTime::fromString(jsonTextForm(*value), Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  return time;
}

// Uses the same format as storedTime, so milliseconds survive the round trip.
Json timeJson(const std::optional<QDateTime>& time) {
  return time ? Json(time->toString(Qt::ISODateWithMs).toStdString()) : Json();
}

}  // namespace

Json MgmtProduct::toJson() const {
  Json j = Json::object();
  j["code"] = code;
  j["name"] = name.toStdString();
  j["group"] = group.toStdString();
  j["barcode"] = barcode.toStdString();
  j["cost"] = cost;
  j["salePriceExTax"] = salePriceExTax;
  j["taxes"] = taxes.toStdString();
  j["taxCode"] = taxCode.toStdString();
  j["vatRate"] = vatRate;
  j["salePrice"] = salePrice;
  j["active"] = active;
  j["unit"] = unit.toStdString();
  j["narration"] = narration.toStdString();
  // An absent optional is left out rather than written as null; fromJson gives an empty optional
  // for a missing key.
  if (categoryId) j["categoryId"] = categoryId->toStdString();
  j["addonGroupIds"] = addonGroupIds;
  if (productSkuId) j["productSkuId"] = *productSkuId;
  if (stock) j["stock"] = *stock;
  if (imageUrl) j["imageUrl"] = imageUrl->toStdString();
  j["createdAt"] = timeJson(createdAt);
  j["updatedAt"] = timeJson(updatedAt);
  j["syncStatus"] = syncStatusName(syncStatus).toStdString();
  return j;
}

MgmtProduct MgmtProduct::fromJson(const Json& j) {
  MgmtProduct p;
  p.code = storedInteger(j, "code").value_or(0);
  p.name = jsonTextForm(firstPresentValue(j, "name"));
  p.group = jsonTextForm(firstPresentValue(j, "group"));
  p.barcode = readText(j, "barcode");
  p.cost = storedNumber(j, "cost").value_or(0.0);
  p.salePriceExTax = storedNumber(j, "salePriceExTax").value_or(0.0);
  p.taxes = readText(j, "taxes");
  p.taxCode = readText(j, "taxCode");
  p.vatRate = storedNumber(j, "vatRate").value_or(0.0);
  p.salePrice = storedNumber(j, "salePrice").value_or(0.0);
  // A missing flag leaves the member's default, true, in place.
  if (const Json* active = firstPresent(j, "active")) {
    if (!active->is_boolean()) wrongKind("active", "a flag");
    p.active = active->get<bool>();
  }
  p.unit = readText(j, "unit");
  p.narration = readText(j, "narration");
  p.categoryId = readOptionalText(j, "categoryId");
  if (const Json* ids = firstPresent(j, "addonGroupIds")) {
    if (!ids->is_array()) wrongKind("addonGroupIds", "a list");
    for (const Json& id : *ids) {
      // truncated does not check the kind itself, so each element is tested here; one bad element
      // rejects the whole product.
      if (!id.is_number()) wrongKind("addonGroupIds", "a list of numbers");
      p.addonGroupIds.push_back(truncated(id, "addonGroupIds"));
    }
  }
  p.productSkuId = storedInteger(j, "productSkuId");
  p.stock = storedInteger(j, "stock");
  p.imageUrl = readOptionalText(j, "imageUrl");
  p.createdAt = storedTime(j, "createdAt");
  p.updatedAt = storedTime(j, "updatedAt");
  const Json* status = firstPresent(j, "syncStatus");
  // Checked before taking the text form, because a number would otherwise pass as an unknown
  // status name and quietly read as synced.
  if (status != nullptr && !status->is_string()) wrongKind("syncStatus", "a text");
  p.syncStatus = syncStatusFromStorage(status ? std::optional<QString>(jsonTextForm(*status)) : std::nullopt);
  return p;
}

// The group and change time are always replaced, so an empty newUpdatedAt clears the time. Fields
// outside MgmtProductChanges, such as the stock and sort order, come over from this product.
MgmtProduct MgmtProduct::copyWith(const QString& newGroup, const std::optional<QDateTime>& newUpdatedAt,
                                  const MgmtProductChanges& changes) const {
  MgmtProduct copy = *this;
  copy.group = newGroup;
  copy.updatedAt = newUpdatedAt;
  if (changes.code) copy.code = *changes.code;
  if (changes.name) copy.name = *changes.name;
  if (changes.salePriceExTax) copy.salePriceExTax = *changes.salePriceExTax;
  if (changes.taxes) copy.taxes = *changes.taxes;
  if (changes.taxCode) copy.taxCode = *changes.taxCode;
  if (changes.vatRate) copy.vatRate = *changes.vatRate;
  if (changes.salePrice) copy.salePrice = *changes.salePrice;
  if (changes.narration) copy.narration = *changes.narration;
  // An empty change means "keep", so a category can be replaced here but not removed; an empty
  // text counts as a replacement.
  if (changes.categoryId) copy.categoryId = changes.categoryId;
  if (changes.addonGroupIds) copy.addonGroupIds = *changes.addonGroupIds;
  // Set whatever the changes hold, so even a copy with no changed field becomes pending.
  copy.syncStatus = SyncStatus::pending;
  return copy;
}

}  // namespace orvo
