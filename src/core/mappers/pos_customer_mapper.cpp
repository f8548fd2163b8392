/*
 * Maps customers in both directions. Reading goes through fromApi, which invoice blocks reach only
 * after flattening and an id check. Writing an invoice splits on hasRegisteredId: a registered
 * customer is sent with its id and an address, a guest only by phone and, if it has a real one, by
 * name. The create and update body is built separately from form values. Placeholder names such as
 * the one guestFromPhone sets are filtered out on the guest path alone.
 */
#include "core/mappers/pos_customer_mapper.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/models/json_writers.h"
#include "core/utils/api_json.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_parsing.h"
#include "core/utils/phone_numbers.h"

namespace orvo {
namespace {

const QString kSaudiArabia = QStringLiteral("SA");

std::optional<qint64> registeredId(const MgmtCustomer& customer) {
  const std::optional<qint64> id = parseWholeNumber(customer.id);
  if (!id || *id <= 0) return std::nullopt;
  return id;
}

// Tests for emptiness without trimming, so a text of blanks counts as found. The pointers spare
// copying the candidates and must stay valid during the call.
QString firstNonEmpty(std::initializer_list<const QString*> texts) {
  for (const QString* text : texts) {
    if (!text->isEmpty()) return *text;
  }
  return {};
}

}  // namespace

// Everything but "b" in any case, including an empty value, becomes "c", so a record with an
// unknown type is read as a consumer.
QString PosCustomerMapper::customerType(const QString& value) {
  return value.trimmed().toLower() == QLatin1String("b") ? QStringLiteral("b") : QStringLiteral("c");
}

MgmtCustomer PosCustomerMapper::fromApi(const Json& record) {
  MgmtCustomer c;
  c.id = readTrimmedText(record, {"id", "customer_id"});
  c.code = readTrimmedText(record, {"customer_no", "code"});
  c.nameEn = readTrimmedText(record, {"customer_name_en", "name_en", "name"});
  c.nameAr = readTrimmedText(record, "customer_name");
  // With only an Arabic name that name is shown; "Customer" appears only when both names are
  // empty.
  c.name = !c.nameEn.isEmpty() ? c.nameEn : !c.nameAr.isEmpty() ? c.nameAr : QStringLiteral("Customer");
  c.customerType = customerType(readTrimmedText(record, "customer_type"));
  c.taxNumber = readTrimmedText(record, {"customer_vat_no", "vat_no", "taxNumber"});
  c.crNo = readTrimmedText(record, {"cr_no", "customer_cr_no"});
  c.unifiedNumber = readTrimmedText(record, "un");
  c.streetName = readTrimmedText(record, {"street_address", "streetName"});
  c.buildingNumber = readTrimmedText(record, {"building_no", "buildingNumber"});
  c.additionalStreet = readTrimmedText(record, {"secondary_no", "additionalStreet"});
  c.district = readTrimmedText(record, {"district_name", "district"});
  c.postalCode = readTrimmedText(record, {"zip_code", "postal_code", "postalCode"});
  c.city = readTrimmedText(record, "city");
  c.shortAddress = readTrimmedText(record, "short_address");
  c.additionalIdType = readTrimmedText(record, "additional_id_type");
  c.additionalId = readTrimmedText(record, "additional_id");
  c.address = readTrimmedText(record, "address");
  c.country = readTrimmedText(record, "country", kSaudiArabia);
  c.phone = readTrimmedText(record, {"phone", "phone_formated", "phone_formatted", "phone_number"});
  c.email = readTrimmedText(record, "email");
  c.active = readTrimmedText(record, "status").toLower() != QLatin1String("inactive");
  c.isCustomer = true;
  c.taxExempt = false;
  c.discounts = CustomerDiscount::listFromJson(firstPresentValue(record, "discounts"));
  return c;
}

std::optional<MgmtCustomer> PosCustomerMapper::fromInvoiceCustomer(const Json& block) {
  if (!block.is_object() || block.empty()) return std::nullopt;
  // fromApi reads keys at the top level, so the block is flattened first, and the same flat form
  // serves both the id check and the mapping.
  const Json flat = ApiJson::flattenRecord(block);
  const std::optional<qint64> id = wholeNumberOf(flat, {"id", "customer_id"});
  if (!id || *id <= 0) return std::nullopt;
  return fromApi(flat);
}

bool PosCustomerMapper::hasRegisteredId(const std::optional<MgmtCustomer>& customer) {
  return customer && registeredId(*customer).has_value();
}

std::optional<Json> PosCustomerMapper::invoiceCustomerPayload(const std::optional<MgmtCustomer>& customer,
                                                              bool sendSms) {
  if (!customer) return std::nullopt;
  const MgmtCustomer& c = *customer;
  // This comes before the phone check, so a registered customer gets a block even without a phone.
  if (hasRegisteredId(c)) return registeredInvoiceCustomerPayload(c, sendSms);

  const QString phone = normalizePhoneForApi(c.phone, c.country.isEmpty() ? kSaudiArabia : c.country);
  if (!hasPhoneDigits(phone)) return std::nullopt;
  // The Arabic name goes first because "name" holds it when there is one. For a guest from
  // guestFromPhone the search yields "Cash Customer", which becomes empty: "name" is then sent as
  // "" and "name_en" is left out.
  const QString name = guestDisplayNameForInvoiceApi(firstNonEmpty({&c.nameAr, &c.nameEn, &c.name}));
  const QString country = c.country.trimmed();

  Json block = Json::object();
  block["type"] = c.customerType == QLatin1String("b") ? "b" : "c";
  block["name"] = jsonText(name);
  if (!name.isEmpty()) block["name_en"] = jsonText(c.nameEn.isEmpty() ? name : c.nameEn);
  block["phone"] = jsonText(phone);
  block["country"] = jsonText(country.isEmpty() ? kSaudiArabia : country);
  block["send_sms"] = sendSms;
  return block;
}

Json PosCustomerMapper::registeredInvoiceCustomerPayload(const MgmtCustomer& c, bool sendSms) {
  Json block = Json::object();
  // invoiceCustomerPayload calls this only after hasRegisteredId, so the 0 is not reached from
  // there.
  block["id"] = registeredId(c).value_or(0);
  block["type"] = c.customerType == QLatin1String("b") ? "b" : "c";
  block["name"] = jsonText(firstNonEmpty({&c.nameAr, &c.nameEn, &c.name}));
  const QString nameEn = firstNonEmpty({&c.nameEn, &c.name});
  if (!nameEn.isEmpty()) block["name_en"] = jsonText(nameEn);
  block["phone"] = jsonText(c.phone.trimmed());
  // No "SA" is filled in here, unlike for a guest. Country, number, VAT and CR keys are left out
  // when empty, while name, phone and address are always written.
  if (!c.country.trimmed().isEmpty()) block["country"] = jsonText(c.country.trimmed());
  if (!c.code.isEmpty()) block["customer_no"] = jsonText(c.code);
  block["address"] = jsonText(invoiceAddress(c));
  if (!c.taxNumber.isEmpty()) block["vat_no"] = jsonText(c.taxNumber);
  if (!c.crNo.isEmpty()) block["cr_no"] = jsonText(c.crNo);
  block["send_sms"] = sendSms;
  return block;
}

// Takes the first source that has text: the full address, the short one, the joined parts, then
// the name, so the result is never empty. Street "Main Road", building "12", city "Riyadh" and
// country "SA" give "Main Road, Building 12, Riyadh, SA". Since the country counts as a part, the
// name is used only when the country is empty too.
QString PosCustomerMapper::invoiceAddress(const MgmtCustomer& c) {
  if (!c.address.trimmed().isEmpty()) return c.address.trimmed();
  if (!c.shortAddress.trimmed().isEmpty()) return c.shortAddress.trimmed();
  QStringList parts;
  const auto add = [&parts](const QString& prefix, const QString& value) {
    if (!value.isEmpty()) parts.append(prefix + value);
  };
  add(QString(), c.streetName);
  add(QStringLiteral("Building "), c.buildingNumber);
  add(QStringLiteral("Secondary "), c.additionalStreet);
  add(QString(), c.district);
  add(QString(), c.city);
  add(QString(), c.country);
  add(QString(), c.postalCode);
  if (!parts.isEmpty()) return parts.join(QStringLiteral(", "));
  return c.name.isEmpty() ? QStringLiteral("Address not provided") : c.name;
}

bool PosCustomerMapper::isPlaceholderGuestName(const QString& name) {
  // The patterns are lower-case because they are matched against the lower-cased name. The anchors
  // make the whole name count: "Cash-Customer" matches, "cash customer 2" does not. The Unicode
  // option lets \s match blanks outside ASCII, such as a no-break space.
  static const QRegularExpression kCash(QStringLiteral("^cash[\\s_-]*customer$"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kWalkIn(QStringLiteral("^walk[\\s_-]*in[\\s_-]*customer$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  static const QStringList kArabicPlaceholders = {
      QStringLiteral("\u0639\u0645\u064a\u0644 \u0646\u0642\u062f\u064a"),
      QStringLiteral("\u0639\u0645\u064a\u0644 \u0628\u062f\u0648\u0646 \u062d\u062c\u0632"),
      QStringLiteral("\u0632\u0628\u0648\u0646 \u0628\u062f\u0648\u0646 \u062d\u062c\u0632"),
  };
  const QString trimmed = name.trimmed();
  const QString lower = trimmed.toLower();
  if (lower.isEmpty() || kCash.match(lower).hasMatch() || kWalkIn.match(lower).hasMatch()) return true;
  // The Arabic names are compared exactly, so a different spacing between their words does not
  // match.
  return kArabicPlaceholders.contains(trimmed);
}

QString PosCustomerMapper::guestDisplayNameForInvoiceApi(const QString& name) {
  return isPlaceholderGuestName(name) ? QString() : name.trimmed();
}

MgmtCustomer PosCustomerMapper::guestFromPhone(const QString& typedPhone) {
  MgmtCustomer guest;
  // This name has to stay one that isPlaceholderGuestName recognises, or invoices would carry it
  // as the guest's real name.
  guest.name = QStringLiteral("Cash Customer");
  guest.nameEn = QStringLiteral("Cash Customer");
  guest.customerType = QStringLiteral("c");
  guest.country = kSaudiArabia;
  guest.phone = normalizePhoneForApi(typedPhone);
  return guest;
}

Json PosCustomerMapper::toCreatePayload(const CustomerFormValues& values, const QList<CustomerDiscount>& discounts,
                                        bool alwaysIncludeDiscounts, const Clock& clock) {
  Json body = Json::object();
  const auto putIfNotBlank = [&body](const char* key, const QString& value) {
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) body[key] = jsonText(trimmed);
  };
  const bool business = values.customerType.trimmed() == QLatin1String("b");
  body["customer_type"] = business ? "b" : "c";
  const QString nameAr = values.nameAr.trimmed();
  // The Arabic key falls back to the English name. Both name keys are written even when empty,
  // since they do not go through putIfNotBlank.
  body["customer_name"] = jsonText(nameAr.isEmpty() ? values.nameEn.trimmed() : nameAr);
  body["customer_name_en"] = jsonText(values.nameEn.trimmed());
  const QString number = values.customerNo.trimmed();
  // A blank number is replaced on updates too, so the caller has to pass the existing number to
  // keep it in the body.
  body["customer_no"] = jsonText(number.isEmpty() ? generateCustomerNo(clock) : number);
  putIfNotBlank("email", values.email);
  // The country is sent only along with a phone, with "SA" when it is blank.
  if (!values.phone.trimmed().isEmpty()) {
    body["phone"] = jsonText(values.phone.trimmed());
    const QString country = values.country.trimmed();
    body["country"] = jsonText(country.isEmpty() ? kSaudiArabia : country);
  }
  // The VAT number and the address fields go out for a business only; values typed for a consumer
  // are dropped. The fields after this block are sent for both types.
  if (business) {
    putIfNotBlank("customer_vat_no", values.vatNumber);
    putIfNotBlank("building_no", values.buildingNumber);
    putIfNotBlank("street_address", values.street);
    putIfNotBlank("district_name", values.district);
    putIfNotBlank("city", values.city);
    putIfNotBlank("zip_code", values.zipCode);
  }
  putIfNotBlank("cr_no", values.crNumber);
  putIfNotBlank("un", values.unifiedNumber);
  putIfNotBlank("additional_id_type", values.additionalIdType);
  putIfNotBlank("additional_id", values.additionalId);
  putIfNotBlank("short_address", values.shortAddress);
  putIfNotBlank("secondary_no", values.secondaryNumber);
  Json list = Json::array();
  for (const CustomerDiscount& discount : discounts) {
    if (discount.amount > 0) list.push_back(discount.toCreateJson());
  }
  // With no discount above 0, creating leaves the key out, while updating sends [].
  if (alwaysIncludeDiscounts || !list.empty()) body["discounts"] = std::move(list);
  return body;
}

QString PosCustomerMapper::generateCustomerNo(const Clock& clock) {
  // A clock at 1700000000000 gives "CUST-1700000000000". Two calls within the same millisecond
  // give the same number.
  return QStringLiteral("CUST-") + QString::number(clock.nowMs());
}

}  // namespace orvo
