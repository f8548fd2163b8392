/*
 * Reads an order type from a back-end record, copies it with new device-local flags, and derives a
 * code from a name. fromApi reads the name before the code, because a missing code is built from
 * it, and settles activity by deletion first, then status, then the active flag. The two
 * device-local flags keep their initial values there until copyWith sets them.
 */
#include "core/models/order_type.h"

#include <QRegularExpression>

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// true, 1 and the exact text "1" are true; false, 0 and the exact text "0" are false; any other text,
// trimmed and lower-cased, is true for "true", "yes", "on" and false for "false", "no", "off" and blank
// (so " 1 " is neither); anything else gives the default.
bool orderTypeFlag(const Json& value, bool defaultValue = false) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) {
    const double number = value.get<double>();
    if (number == 1) return true;
    if (number == 0) return false;
    return defaultValue;
  }
  if (!value.is_string()) return defaultValue;
  const QString raw = jsonTextForm(value);
  if (raw == u"1") return true;
  if (raw == u"0") return false;
  const QString text = raw.trimmed().toLower();
  if (text == u"true" || text == u"yes" || text == u"on") return true;
  if (text == u"false" || text == u"no" || text == u"off" || text.isEmpty()) return false;
  return defaultValue;
}

}  // namespace

OrderType OrderType::fromApi(const Json& record) {
  OrderType type;
  type.name = readTrimmedText(record, {"name", "name_en", "title", "label"});
  type.code = readTrimmedText(record, {"code", "slug"});
  // The name is checked too, because slugifyOrderTypeCode turns an empty name into "order_type"
  // and a nameless record would get a made-up code.
  if (type.code.isEmpty() && !type.name.isEmpty()) type.code = slugifyOrderTypeCode(type.name);

  const QString status = readTrimmedText(record, "status").toLower();
  const QString deletedAt = readTrimmedText(record, {"deleted_at", "deletedAt"});
  // The text "null" counts as no deletion date.
  const bool deleted = !deletedAt.isEmpty() && deletedAt != u"null";

  type.id = readText(record, {"id", "order_type_id"});
  type.requiresTable = orderTypeFlag(firstPresentValue(record, {"requires_table", "requiresTable", "show_table"}));
  type.requiresCustomer = orderTypeFlag(firstPresentValue(record, {"requires_customer", "requiresCustomer"}));
  type.requiresDeliveryAddress =
      orderTypeFlag(firstPresentValue(record, {"requires_delivery_address", "requiresDeliveryAddress"}));
  if (firstPresent(record, {"sort_order", "sortOrder"})) {
    type.sortOrder = wholeNumberOf(record, {"sort_order", "sortOrder"}).value_or(1);
  }
  if (deleted) {
    type.isActive = false;
  } else if (!status.isEmpty()) {
    // Any other status word counts as active, and the active flag is then not consulted.
    type.isActive = status != u"inactive" && status != u"disabled" && status != u"deleted";
  } else {
    // A value orderTypeFlag cannot judge leaves the type active, but a blank text reads as false
    // and makes it inactive.
    type.isActive = orderTypeFlag(firstPresentValue(record, {"is_active", "isActive", "active"}), true);
  }
  type.isPrimary = orderTypeFlag(firstPresentValue(record, {"is_primary", "isPrimary"}));
  return type;
}

OrderType OrderType::copyWith(bool tableSelectionOptional, bool showUnpaidBill) const {
  OrderType copy = *this;
  copy.tableSelectionOptional = tableSelectionOptional;
  copy.showUnpaidBill = showUnpaidBill;
  return copy;
}

QString slugifyOrderTypeCode(const QString& name) {
  static const QRegularExpression kOutside(QStringLiteral("[^a-z0-9]+"));
  QString code = name.trimmed().toLower();
  // "Take Away!" becomes "take_away_" here and loses the last "_" below. A name with no a-z or
  // 0-9, such as an Arabic one, shrinks to nothing, so all such names share the code "order_type".
  code.replace(kOutside, QStringLiteral("_"));
  while (code.startsWith(u'_')) code.remove(0, 1);
  while (code.endsWith(u'_')) code.chop(1);
  return code.isEmpty() ? QStringLiteral("order_type") : code;
}

}  // namespace orvo
