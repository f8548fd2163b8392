#pragma once

// The QR menu's side of the local back end: what a guest's phone would make the real back end publish on
// the branch's private realtime channel. Tests call these directly; the demo reaches them over HTTP
// (POST /dev/realtime/..., see routes/realtime_routes.cpp).
#include <QString>

#include <optional>

#include "backend/json.h"

namespace orvo::backend {

class LocalBackend;

// "private-branches." + branch id + ".qr-menu"
QString qrMenuChannel(const QString& branchId);

// The event name of a paid QR-menu order, and of a guest's call for a waiter.
inline constexpr auto kPaidOrderEvent = "order-paid-and-confirmed";
inline constexpr auto kWaiterCallEvent = "waiter-called";

// Publishes a guest's call for a waiter at the table; the number of connections it reached.
int emitWaiterCall(LocalBackend& backend, const QString& branchId, const QString& requestId, qint64 tableId,
                   const QString& tableName, const QString& requestType = QStringLiteral("assistance"));

// Stores an issued, paid invoice for the table (tag) as the QR menu would, from the branch's first products
// or the given "items" (create-invoice items); the stored invoice, nothing when the back end refused it.
std::optional<Json> createQrMenuPaidInvoice(LocalBackend& backend, const QString& companyId, const QString& branchId,
                                            std::optional<qint64> tableId, const Json& items = Json());

// Publishes the paid order of that invoice (its id, reference, table and the invoice itself) under the
// event name (kPaidOrderEvent when empty; a back end may send it namespaced); the number of connections it
// reached.
int emitPaidOrder(LocalBackend& backend, const QString& branchId, const Json& invoice,
                  const QString& tableName = QString(), const QString& eventName = QString());

}  // namespace orvo::backend
