/*
 * Reads customer discounts from JSON, writes them back in a local and a create form, and works out
 * whether and how they apply to an invoice. Both writers share datePart, so only calendar dates
 * leave here, and the validity check compares dates as well. usableFrom filters a list through
 * isCurrentlyValid; toInvoicePercent does not check validity itself, so callers filter first if
 * they need that.
 */
#include "core/models/customer_discount.h"

#include <cmath>

#include "core/models/json_writers.h"
#include "core/utils/clamp_safe.h"
#include "core/utils/fixed_decimals.h"
#include "core/utils/json_flags.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

std::optional<QDateTime> readDate(const Json& json, std::string_view key) {
  const std::optional<QString> text = readNonBlankText(json, key);
  if (!text) return std::nullopt;
  // A text that does not parse as a date-time gets a second try as a plain date, which becomes the
  // start of that day in local time.
  QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!time.isValid()) {
    const QDate date = QDate::fromString(*text, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    time = date.startOfDay();
  }
  return time;
}

// The calendar date of a stored date-time, from its own year, month and day.
Json datePart(const std::optional<QDateTime>& time) {
  // Gives a JSON null, which toJson writes under the key; toCreateJson tests the date first and
  // leaves the key out instead.
  if (!time) return Json();
  return jsonText(time->date().toString(Qt::ISODate));
}

}  // namespace

CustomerDiscount CustomerDiscount::fromJson(const Json& json) {
  CustomerDiscount discount;
  discount.amount = numberOf(json, "amount").value_or(0);
  discount.isFixed = isTrueOrOne(json, "is_fixed");
  discount.uses = integerOf(json, "uses");
  discount.id = wholeNumberOf(json, "id");
  discount.code = readNonBlankText(json, "code");
  discount.startsAt = readDate(json, "starts_at");
  discount.expiresAt = readDate(json, "expires_at");
  return discount;
}

QList<CustomerDiscount> CustomerDiscount::listFromJson(const Json& value) {
  QList<CustomerDiscount> discounts;
  if (!value.is_array()) return discounts;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    CustomerDiscount discount = fromJson(element);
    // An unreadable amount was read as 0, so this test drops it along with zero and negative ones.
    if (discount.amount > 0) discounts.append(std::move(discount));
  }
  return discounts;
}

Json CustomerDiscount::toJson() const {
  Json json = Json::object();
  if (id) json["id"] = *id;
  json["amount"] = amount;
  json["is_fixed"] = isFixed;
  json["code"] = jsonOptionalText(code);
  json["uses"] = uses ? Json(*uses) : Json();
  json["starts_at"] = datePart(startsAt);
  json["expires_at"] = datePart(expiresAt);
  return json;
}

Json CustomerDiscount::toCreateJson() const {
  Json json = Json::object();
  json["amount"] = amount;
  json["is_fixed"] = isFixed;
  if (code && !code->trimmed().isEmpty()) json["code"] = jsonText(code->trimmed());
  if (uses) json["uses"] = *uses;
  if (startsAt) json["starts_at"] = datePart(startsAt);
  if (expiresAt) json["expires_at"] = datePart(expiresAt);
  return json;
}

bool CustomerDiscount::isCurrentlyValid(const Clock& clock) const {
  const QDate today = clock.now().toLocalTime().date();
  // Times of day are ignored: a discount expiring at 00:00 on 10 May still holds throughout 10
  // May.
  if (startsAt && today < startsAt->date()) return false;
  if (expiresAt && today > expiresAt->date()) return false;
  if (uses && *uses <= 0) return false;
  return amount > 0;
}

QList<CustomerDiscount> CustomerDiscount::usableFrom(const QList<CustomerDiscount>& discounts, const Clock& clock) {
  QList<CustomerDiscount> usable;
  for (const CustomerDiscount& discount : discounts) {
    if (discount.isCurrentlyValid(clock)) usable.append(discount);
  }
  return usable;
}

double CustomerDiscount::toInvoicePercent(double subtotal) const {
  if (!isFixed) return clampSafe(amount, 0.0, 100.0);
  // Keeps the division below away from a zero or negative subtotal.
  if (subtotal <= 0) return 0;
  // A fixed 25 on a subtotal of 200 gives 12.5; a fixed 300 would give 150 and is cut to 100, so
  // the discount cannot exceed the subtotal.
  return clampSafe(amount / subtotal * 100.0, 0.0, 100.0);
}

QString CustomerDiscount::label() const {
  if (isFixed) return formatMoney(amount) + QStringLiteral(" / unit");
  // An infinite amount equals its own truncation, so the finiteness test keeps it from counting as
  // whole.
  const bool whole = std::isfinite(amount) && amount == std::trunc(amount);
  return formatFixed(amount, whole ? 0 : 2) + QStringLiteral("%");
}

}  // namespace orvo
