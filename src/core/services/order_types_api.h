#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/order_type.h"
#include "core/models/order_type_payload.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The order types of the selected branch, for the selling screens and the back office.
class OrderTypesApi {
public:
  OrderTypesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET <branch>/order-types?with_disabled=1&per_page=300 (the first page only): every type with an
  // id (inactive ones included), by sort order and then name. Failures: "Failed to load order types.".
  QCoro::Task<QList<OrderType>> fetchOrderTypes();
  // POST <branch>/order-types. Failures: "Failed to create order type.".
  QCoro::Task<OrderType> createOrderType(OrderTypePayload payload);
  // PUT <branch>/order-types/<id>. Failures: "Failed to update order type.".
  QCoro::Task<OrderType> updateOrderType(QString id, OrderTypePayload payload);
  // DELETE <branch>/order-types/<trimmed id>: the back end disables the type. An id that is empty or
  // "0" fails with "Invalid order type id." before any request. Failures: "Failed to disable order
  // type.".
  QCoro::Task<void> disableOrderType(QString id);
  // Tries, until one succeeds: POST .../<id>/enable, POST .../<id>/restore, PUT .../<id> and PATCH
  // .../<id> with {"is_active": 1}, POST .../<id> with {"_method": "PUT", "is_active": 1}. A failed
  // answer or lost connection moves on; when all fail, the last failure mapped with "Failed to enable
  // order type.". Any other failure ends the chain at once. Ids as for disableOrderType.
  QCoro::Task<void> enableOrderType(QString id);

  // The types of a list answer (see fetchOrderTypes).
  static QList<OrderType> readOrderTypes(const Json& body);
  // The type of a create or update answer; a body that is not an object gives a type with no id.
  static OrderType readOrderType(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
