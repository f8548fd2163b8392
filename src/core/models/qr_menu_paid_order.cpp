/*
 * Recognises the event for a paid QR menu order and reduces its payload to the invoice, its
 * reference and its table. fromPusherEvent unwraps the envelope, locates the invoice object, then
 * fills each field from the outer level first and from the invoice second. The label and table
 * lookups also work on an invoice alone.
 */
#include "core/models/qr_menu_paid_order.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {

namespace realtime_json {

// A blank value or the text "null" does not end the search: with a blank "invoice_id" and a filled
// "invoiceId", the second is returned.
QString firstNonEmpty(const Json& object, std::initializer_list<std::string_view> keys) {
  if (!object.is_object()) return {};
  for (std::string_view key : keys) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) continue;
    const QString text = jsonTextForm(*it).trimmed();
    if (!text.isEmpty() && text != QLatin1String("null")) return text;
  }
  return {};
}

std::optional<qint64> asInt(const Json& value) { return integerOf(value); }

// The stop test runs before each descent, so a level that already qualifies is kept even if it has
// a nested "data". At most three wrappers are opened; if none qualifies, the deepest object
// reached is returned. Data that is not an object gives an empty object.
Json unwrap(const Json& data, bool (*stop)(const Json&)) {
  Json m = data.is_object() ? data : Json::object();
  for (int level = 0; level < 3; ++level) {
    if (stop(m)) break;
    const Json* next = firstPresent(m, {"data", "payload", "attributes"});
    if (!next || !next->is_object()) break;
    // next points inside m, so its value is copied out before the assignment replaces m and
    // destroys what next points to.
    Json copy = *next;
    m = std::move(copy);
  }
  return m;
}

}  // namespace realtime_json

namespace {

// Marks the level at which unwrapping stops. Without it, a payload with "table_name" beside a
// nested "data" object would be opened further and lose the table name.
bool hasOrderFields(const Json& m) {
  for (const char* key : {"invoice_id", "invoiceId", "invoice", "table_name", "tableName"}) {
    if (hasMember(m, key)) return true;
  }
  return false;
}

std::optional<QString> nonEmpty(QString text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

bool QrMenuPaidOrder::isPaidOrderEvent(const QString& eventName) {
  // Case and underscores are evened out first, so "Order_Paid_And_Confirmed" matches too.
  QString name = eventName.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
  if (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  // The back end may send the name alone or namespaced ("App\\Events\\QrMenu.order-paid-and-confirmed").
  return name.contains(QLatin1String("order-paid-and-confirmed"));
}

QrMenuPaidOrder QrMenuPaidOrder::fromPusherEvent(const std::optional<Json>& data) {
  using realtime_json::firstNonEmpty;
  const Json root = data ? realtime_json::unwrap(*data, hasOrderFields) : Json::object();

  std::optional<Json> invoice;
  // An "invoice" that is not an object, such as a bare number, is not used as the invoice. The
  // outer object takes its place only when it carries the item list itself.
  if (const Json* nested = firstPresent(root, "invoice"); nested && nested->is_object()) {
    invoice = *nested;
  } else if (hasMember(root, "items") || hasMember(root, "invoice_items")) {
    invoice = root;
  }
  // The conditional yields a separate Json that this reference keeps alive, empty when there is no
  // invoice, so the lookups in i need no further test.
  const Json& i = invoice ? *invoice : Json::object();

  QrMenuPaidOrder order;
  order.invoiceId = firstNonEmpty(root, {"invoice_id", "invoiceId"});
  if (order.invoiceId.isEmpty()) order.invoiceId = firstNonEmpty(i, {"id", "invoice_id"});
  // The outer "id" comes last because it need not be the invoice's: {"id": 5, "invoice": {"id":
  // 9}} gives 9.
  if (order.invoiceId.isEmpty()) order.invoiceId = firstNonEmpty(root, {"id"});

  QString ref = firstNonEmpty(root, {"ref", "invoice_ref", "invoice_no", "invoice_number", "number"});
  if (ref.isEmpty()) ref = firstNonEmpty(i, {"ref", "invoice_no", "invoice_number", "number"});
  order.invoiceRef = nonEmpty(ref);

  order.tableName = extractTableName(root);
  if (!order.tableName && invoice) order.tableName = extractTableName(*invoice);

  // One value is picked before it is read as an integer, so an unreadable one is not followed by
  // another key of the same object; the invoice is tried next.
  order.tableId = realtime_json::asInt(firstPresentValue(root, {"table_id", "tableId", "tag_id", "tagId"}));
  if (!order.tableId && invoice) {
    order.tableId = realtime_json::asInt(firstPresentValue(*invoice, {"table_id", "tag_id", "tableId"}));
  }
  // Moved only now, because the table lookups above still read the invoice.
  order.invoice = std::move(invoice);
  return order;
}

// Flat name keys win over nested ones. A nested table may be an object with a name or a plain
// text; other kinds, such as a number, are passed over and the next key is tried.
std::optional<QString> QrMenuPaidOrder::extractTableName(const Json& object) {
  using realtime_json::firstNonEmpty;
  if (auto name = nonEmpty(firstNonEmpty(object, {"table_name", "tableName", "tag_name", "tagName"}))) return name;
  if (!object.is_object()) return std::nullopt;
  for (const char* key : {"table", "tag", "dining_table"}) {
    const auto it = object.find(key);
    if (it == object.end()) continue;
    if (it->is_object()) {
      if (auto name = nonEmpty(firstNonEmpty(*it, {"name", "label", "name_en", "title"}))) return name;
    } else if (it->is_string()) {
      const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
      if (!text.isEmpty()) return text;
    }
  }
  return std::nullopt;
}

QString QrMenuPaidOrder::extractOrderTypeLabel(const Json& invoice) {
  using realtime_json::firstNonEmpty;
  // Only an object is read here; an order type given as a bare number or text is passed over in
  // favour of the flat name keys.
  if (const Json* type = firstPresent(invoice, {"order_type", "orderType"}); type && type->is_object()) {
    const QString name = firstNonEmpty(*type, {"name", "name_en", "label", "title"});
    if (!name.isEmpty()) return name;
  }
  const QString named = firstNonEmpty(invoice, {"order_type_name", "orderTypeName"});
  if (!named.isEmpty()) return named;
  // With no named type, a known table implies dining in; without a table the label is the general
  // one.
  if (const auto table = extractTableName(invoice); table && !table->isEmpty()) return QStringLiteral("Dine In");
  return QStringLiteral("QR Menu");
}

}  // namespace orvo
