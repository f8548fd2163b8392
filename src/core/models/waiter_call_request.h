#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

class Clock;

// The one record the realtime client emits for every event of the branch's QR-menu channel: a guest's
// call for a waiter, or an order paid through the QR menu. Repeated deliveries of one event share an id.
// An id is the branch's own (a paid order's is its invoice number, counted per branch), so one request is
// the same id on the same channel.
struct WaiterCallRequest {
  QString id;
  QString channel;       // the realtime channel it came on, set by the realtime client; empty when unknown
  QString tableName;     // the title of the call
  QString requestType;   // "assistance" by default, "order" for a paid order
  QString eventName;
  std::optional<QString> rawText;  // an unrecognised event: its data as text (at most 120 characters + "…")
  bool isPaidOrder = false;
  std::optional<QString> invoiceId;   // paid order only
  std::optional<QString> invoiceRef;  // paid order only
  std::optional<Json> invoice;        // paid order only: the invoice object the event carried

  // The request the data describes, or nothing when it is not a waiter call.
  static std::optional<WaiterCallRequest> tryParse(const std::optional<Json>& data, const QString& eventName);
  // Never nothing: an event that is not a waiter call becomes a generic call showing its raw text, with
  // an id made of the event name, the time and a hash of that text.
  static WaiterCallRequest fromPusherEvent(const QString& eventName, const std::optional<Json>& data,
                                           const std::optional<QString>& receivedText);
  static WaiterCallRequest fromPusherEvent(const QString& eventName, const std::optional<Json>& data,
                                           const std::optional<QString>& receivedText, const Clock& clock);
  // id "qr-order:" + invoice id (or "qr-order|" + event + "|" + time without one); table name "Table " +
  // table id, else "QR menu", when none is given.
  static WaiterCallRequest fromPaidOrder(const QString& eventName, const std::optional<QString>& invoiceId,
                                         const std::optional<Json>& invoice, const std::optional<QString>& invoiceRef,
                                         std::optional<qint64> tableId, const std::optional<QString>& tableName);
  static WaiterCallRequest fromPaidOrder(const QString& eventName, const std::optional<QString>& invoiceId,
                                         const std::optional<Json>& invoice, const std::optional<QString>& invoiceRef,
                                         std::optional<qint64> tableId, const std::optional<QString>& tableName,
                                         const Clock& clock);

  bool operator==(const WaiterCallRequest&) const = default;
};

}  // namespace orvo
