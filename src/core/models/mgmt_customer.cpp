/*
 * Reads and writes the local form of a customer and derives the discounts and address shown for
 * it. One table pairs the text keys with their members, and fromJson and toJson both walk it, so
 * the two directions cannot drift apart. The flags and discounts lie outside the table and are
 * handled by hand in both methods.
 */
#include "core/models/mgmt_customer.h"

#include <string>

#include "core/models/json_writers.h"
#include "core/models/record_format_error.h"
#include "core/utils/json_readers.h"

namespace orvo {
namespace {

// The text members of the local form, in declaration order.
struct TextMember {
  const char* key;
  // A pointer to member, so one entry can be read into one customer and written from another.
  QString MgmtCustomer::*field;
};

// A new text member needs one entry here to be both stored and read back; without it the value is
// lost on the next round trip.
constexpr TextMember kTextMembers[] = {
    {"id", &MgmtCustomer::id},
    {"code", &MgmtCustomer::code},
    {"name", &MgmtCustomer::name},
    {"nameEn", &MgmtCustomer::nameEn},
    {"nameAr", &MgmtCustomer::nameAr},
    {"customerType", &MgmtCustomer::customerType},
    {"taxNumber", &MgmtCustomer::taxNumber},
    {"crNo", &MgmtCustomer::crNo},
    {"unifiedNumber", &MgmtCustomer::unifiedNumber},
    {"streetName", &MgmtCustomer::streetName},
    {"buildingNumber", &MgmtCustomer::buildingNumber},
    {"additionalStreet", &MgmtCustomer::additionalStreet},
    {"plotIdentification", &MgmtCustomer::plotIdentification},
    {"district", &MgmtCustomer::district},
    {"postalCode", &MgmtCustomer::postalCode},
    {"city", &MgmtCustomer::city},
    {"stateProvince", &MgmtCustomer::stateProvince},
    {"shortAddress", &MgmtCustomer::shortAddress},
    {"additionalIdType", &MgmtCustomer::additionalIdType},
    {"additionalId", &MgmtCustomer::additionalId},
    {"address", &MgmtCustomer::address},
    {"country", &MgmtCustomer::country},
    {"phone", &MgmtCustomer::phone},
    {"email", &MgmtCustomer::email},
    {"loyaltyCard", &MgmtCustomer::loyaltyCard},
};

// The fallback covers absence only. A present value must be a JSON boolean, so the number 1 and
// the text "true" both throw.
bool storedFlag(const Json& json, const char* key, bool fallback) {
  const Json* value = firstPresent(json, key);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) throw RecordFormatError("stored customer: \"" + std::string(key) + "\" is not a boolean");
  return value->get<bool>();
}

}  // namespace

MgmtCustomer MgmtCustomer::fromJson(const Json& json) {
  MgmtCustomer customer;
  for (const TextMember& member : kTextMembers) customer.*member.field = readText(json, member.key);
  // The loop above has already read this key without a fallback, replacing the member's default
  // with an empty text when the key is absent. This second read has to come after it to put "c"
  // back.
  customer.customerType = readText(json, "customerType", QStringLiteral("c"));
  customer.active = storedFlag(json, "active", true);
  customer.isCustomer = storedFlag(json, "isCustomer", true);
  customer.taxExempt = storedFlag(json, "taxExempt", false);
  customer.discounts = CustomerDiscount::listFromJson(firstPresentValue(json, "discounts"));
  return customer;
}

Json MgmtCustomer::toJson() const {
  Json json = Json::object();
  for (const TextMember& member : kTextMembers) json[member.key] = jsonText(this->*member.field);
  json["active"] = active;
  json["isCustomer"] = isCustomer;
  json["taxExempt"] = taxExempt;
  Json list = Json::array();
  for (const CustomerDiscount& discount : discounts) list.push_back(discount.toJson());
  json["discounts"] = std::move(list);
  return json;
}

QList<CustomerDiscount> MgmtCustomer::usableDiscounts(const Clock& clock) const {
  return CustomerDiscount::usableFrom(discounts, clock);
}

// Runs the same filter as usableDiscounts, so the two agree for the same clock; it builds the list
// on each call.
bool MgmtCustomer::hasUsableDiscounts(const Clock& clock) const { return !usableDiscounts(clock).isEmpty(); }

QString MgmtCustomer::displayAddress() const {
  if (!address.isEmpty()) return address;
  QStringList parts;
  for (const QString* part : {&streetName, &buildingNumber, &additionalStreet, &plotIdentification, &district,
                              &postalCode, &city, &stateProvince}) {
    // Blankness is judged on the trimmed text, but the part is added as stored. Street "Main
    // Street", a building number of spaces and city "Riyadh" give "Main Street, Riyadh".
    if (!part->trimmed().isEmpty()) parts.append(*part);
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace orvo
