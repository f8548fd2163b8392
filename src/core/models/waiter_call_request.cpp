/*
 * Turns realtime events into one kind of request, whether a guest calls a waiter or an order was
 * paid. For calls, tryParse unwraps the payload, reads its fields under several spellings and
 * gives up when nothing marks it as a call; fromPusherEvent then builds a generic request from the
 * raw text. Paid orders come in through fromPaidOrder with their facts already extracted. The
 * overloads without a clock pass the system clock on, and time enters an id only when the event
 * gives nothing steadier.
 */
#include "core/models/waiter_call_request.h"

#include <QStringList>

#include "core/models/qr_menu_paid_order.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/stable_hash.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

// Counted in QString's UTF-16 units; the ellipsis is added on top, so a shortened text is 121
// long.
constexpr int kRawTextLimit = 120;

// Tells unwrap() where to stop. The bare names "id", "type" and "table" are not listed, so an
// outer object with only those is unwrapped further.
bool hasWaiterFields(const Json& m) {
  for (const char* key : {"clientRequestId", "client_request_id", "tableName", "table_name", "tableId", "table_id",
                          "requestType", "request_type"}) {
    if (hasMember(m, key)) return true;
  }
  return false;
}

QString optionalNumber(std::optional<qint64> value) { return value ? QString::number(*value) : QString(); }

}  // namespace

std::optional<WaiterCallRequest> WaiterCallRequest::tryParse(const std::optional<Json>& data,
                                                             const QString& eventName) {
  // empty() is true for {} and [] as well, so an event without content is not taken for a call.
  if (!data || data->is_null() || data->empty()) return std::nullopt;
  const Json m = realtime_json::unwrap(*data, hasWaiterFields);

  const QString id =
      readTrimmedText(m, {"clientRequestId", "client_request_id", "requestId", "request_id", "uuid", "id"});

  QString tableName;
  // The table may be an object or a plain value. An object without a usable name leaves the title
  // empty, to be filled from the table id below.
  if (const Json* table = firstPresent(m, {"tableName", "table_name", "table"})) {
    if (table->is_object()) {
      tableName = readTrimmedText(*table, {"name", "name_en", "title"});
    } else {
      tableName = jsonTextForm(*table).trimmed();
    }
  }

  const Json* typeValue = firstPresent(m, {"requestType", "request_type", "type"});
  const QString type = typeValue ? jsonTextForm(*typeValue).trimmed() : QStringLiteral("assistance");

  const std::optional<qint64> tableId = realtime_json::asInt(firstPresentValue(m, {"tableId", "table_id"}));
  const std::optional<qint64> branchId = realtime_json::asInt(firstPresentValue(m, {"branchId", "branch_id"}));

  // With no id, table name or table id, only a call-specific key still counts as evidence. The
  // type variable can't serve, since it defaults to "assistance", and a bare "type" is too
  // general: {"type":"ping"} gives nothing.
  if (id.isEmpty() && tableName.isEmpty() && !tableId) {
    bool marked = false;
    for (const char* key :
         {"requestType", "request_type", "distanceMeters", "distance_meters", "requestedAt", "requested_at"}) {
      marked = marked || hasMember(m, key);
    }
    if (!marked) return std::nullopt;
  }

  WaiterCallRequest request;
  request.id = id;
  if (request.id.isEmpty()) {
    // Built only from the event's own content, without the clock, so a repeated delivery gets the
    // same id. Absent parts stay as empty slots to keep positions fixed: branch 3, table 7 and
    // event "call" give "3|7||assistance||call".
    request.id = QStringList{optionalNumber(branchId), optionalNumber(tableId), tableName, type,
                             readText(m, {"requestedAt", "requested_at"}), eventName}
                     .join(QLatin1Char('|'));
  }
  request.tableName = tableName;
  if (request.tableName.isEmpty()) {
    request.tableName = tableId ? QStringLiteral("Table ") + QString::number(*tableId) : QStringLiteral("Table");
  }
  // A type that is present but blank reaches this point as empty text, which the earlier default
  // does not cover.
  request.requestType = type.isEmpty() ? QStringLiteral("assistance") : type;
  request.eventName = eventName;
  return request;
}

WaiterCallRequest WaiterCallRequest::fromPusherEvent(const QString& eventName, const std::optional<Json>& data,
                                                     const std::optional<QString>& receivedText) {
  return fromPusherEvent(eventName, data, receivedText, systemClock());
}

WaiterCallRequest WaiterCallRequest::fromPusherEvent(const QString& eventName, const std::optional<Json>& data,
                                                     const std::optional<QString>& receivedText, const Clock& clock) {
  if (auto parsed = tryParse(data, eventName)) return *parsed;

  // The text as received is preferred; the parsed data is turned back into text only when there is
  // none.
  QString raw = receivedText ? *receivedText : (data ? jsonTextForm(*data) : QString());
  raw = raw.trimmed();
  if (raw.size() > kRawTextLimit) raw = raw.left(kRawTextLimit) + QChar(0x2026);

  WaiterCallRequest request;
  // The hash covers the shortened text, so long events that differ only past the limit are told
  // apart by name and time alone.
  request.id = eventName + QLatin1Char('|') + QString::number(clock.nowMs()) + QLatin1Char('|') +
               QString::number(stableHash(raw));
  request.tableName = eventName.isEmpty() ? QStringLiteral("Waiter call") : eventName;
  request.requestType = QStringLiteral("assistance");
  request.eventName = eventName;
  if (!raw.isEmpty()) request.rawText = raw;
  return request;
}

WaiterCallRequest WaiterCallRequest::fromPaidOrder(const QString& eventName, const std::optional<QString>& invoiceId,
                                                   const std::optional<Json>& invoice,
                                                   const std::optional<QString>& invoiceRef,
                                                   std::optional<qint64> tableId,
                                                   const std::optional<QString>& tableName) {
  return fromPaidOrder(eventName, invoiceId, invoice, invoiceRef, tableId, tableName, systemClock());
}

WaiterCallRequest WaiterCallRequest::fromPaidOrder(const QString& eventName, const std::optional<QString>& invoiceId,
                                                   const std::optional<Json>& invoice,
                                                   const std::optional<QString>& invoiceRef,
                                                   std::optional<qint64> tableId,
                                                   const std::optional<QString>& tableName, const Clock& clock) {
  // Trimming comes first so that a blank value counts as absent in each choice below.
  const QString id = invoiceId.value_or(QString()).trimmed();
  const QString table = tableName.value_or(QString()).trimmed();
  const QString ref = invoiceRef.value_or(QString()).trimmed();

  WaiterCallRequest request;
  // Invoice "42" gives "qr-order:42" on every delivery, so repeats can be matched. Without an
  // invoice the time is used, and deliveries at different milliseconds get different ids.
  request.id = id.isEmpty()
                   ? QStringLiteral("qr-order|") + eventName + QLatin1Char('|') + QString::number(clock.nowMs())
                   : QStringLiteral("qr-order:") + id;
  request.tableName = table;
  if (request.tableName.isEmpty()) {
    request.tableName = tableId ? QStringLiteral("Table ") + QString::number(*tableId) : QStringLiteral("QR menu");
  }
  request.requestType = QStringLiteral("order");
  request.eventName = eventName;
  request.isPaidOrder = true;
  // Blank texts leave the optionals unset, so a set invoiceId or invoiceRef is not empty.
  if (!id.isEmpty()) request.invoiceId = id;
  if (!ref.isEmpty()) request.invoiceRef = ref;
  request.invoice = invoice;
  return request;
}

}  // namespace orvo
