#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/utils/json.h"

namespace orvo {

// The facts of an order that a guest placed and paid through a table's QR menu, read from the realtime
// event that confirms it. The payloads are not uniform: the interesting object may sit under "data",
// "payload" or "attributes", and each value under a snake_case or camelCase key or in a nested object.
struct QrMenuPaidOrder {
  QString invoiceId;                   // empty when the event names none
  std::optional<QString> invoiceRef;
  std::optional<QString> tableName;
  std::optional<qint64> tableId;       // the table's (tag's) id
  std::optional<Json> invoice;         // the invoice object of the event

  // The name trimmed, lower-cased, "_" read as "-", one leading "." dropped, contains
  // "order-paid-and-confirmed" (a namespaced name counts too).
  static bool isPaidOrderEvent(const QString& eventName);
  // Never fails: unusable shapes leave fields empty.
  static QrMenuPaidOrder fromPusherEvent(const std::optional<Json>& data);
  // "table_name", "tableName", "tag_name", "tagName"; else the name of a "table", "tag" or "dining_table"
  // object (or that member as a non-blank text).
  static std::optional<QString> extractTableName(const Json& object);
  // The name of an "order_type"/"orderType" object, else "order_type_name"/"orderTypeName", else "Dine In"
  // when the invoice names a table, else "QR Menu".
  static QString extractOrderTypeLabel(const Json& invoice);

  bool operator==(const QrMenuPaidOrder&) const = default;
};

namespace realtime_json {
// The first member whose text form, trimmed, is neither empty nor "null", trimmed; "" when none.
QString firstNonEmpty(const Json& object, std::initializer_list<std::string_view> keys);
// An integer as it is, another number truncated toward zero, else the text form parsed as a whole
// number; nothing otherwise.
std::optional<qint64> asInt(const Json& value);
// Unwraps "data", "payload" or "attributes" objects (at most three levels) until `stop` holds.
Json unwrap(const Json& data, bool (*stop)(const Json&));
}  // namespace realtime_json

}  // namespace orvo
