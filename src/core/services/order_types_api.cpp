/*
 * Reads and changes a branch's order types over HTTP. The public methods copy the shared client
 * and session into coroutines of the unnamed namespace, so a running task does not depend on the
 * API object staying alive. Each coroutine builds its path from the session, sends the request
 * with its own failure text and, where a type is expected, passes the answer to the static
 * readers.
 */
#include "core/services/order_types_api.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

const QString kResource = QStringLiteral("/order-types");

// The trimmed id of a type to disable or enable; throws for an empty id or "0".
QString requireTypeId(const QString& id) {
  // The trimmed text is what callers put into the path, so " 7 " addresses type 7. The throw
  // happens inside the calling coroutine and reaches whoever awaits its task.
  const QString trimmed = id.trimmed();
  if (trimmed.isEmpty() || trimmed == u"0") throw ApiException(QStringLiteral("Invalid order type id."));
  return trimmed;
}

QCoro::Task<QList<OrderType>> fetchList(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session) {
  const QString path = resource::scopedPath(*session, kResource);
  const net::QueryItems query = {{QStringLiteral("with_disabled"), QStringLiteral("1")},
                                 {QStringLiteral("per_page"), QStringLiteral("300")}};
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query), QStringLiteral("Failed to load order types."));
  co_return OrderTypesApi::readOrderTypes(resource::bodyOf(response));
}

QCoro::Task<OrderType> create(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                              OrderTypePayload payload) {
  const QString path = resource::scopedPath(*session, kResource);
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->post(path, net::HttpBody::json(payload.toJson())), QStringLiteral("Failed to create order type."));
  co_return OrderTypesApi::readOrderType(response.data);
}

QCoro::Task<OrderType> update(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                              QString id, OrderTypePayload payload) {
  // The id goes to idSegment as given; the check for an empty id or "0" belongs to disable and
  // enable.
  const QString path = resource::scopedPath(*session, kResource + u'/' + resource::idSegment(id));
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->put(path, net::HttpBody::json(payload.toJson())), QStringLiteral("Failed to update order type."));
  co_return OrderTypesApi::readOrderType(response.data);
}

QCoro::Task<void> disable(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session, QString id) {
  const QString typeId = requireTypeId(id);
  const QString path = resource::scopedPath(*session, kResource + u'/' + resource::idSegment(typeId));
  co_await resource::withMappedErrors(http->deleteResource(path), QStringLiteral("Failed to disable order type."));
}

QCoro::Task<void> enable(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session, QString id) {
  const QString typeId = requireTypeId(id);
  const QString path = resource::scopedPath(*session, kResource + u'/' + resource::idSegment(typeId));
  // Used by the PUT and PATCH attempts; the last POST spells the same change out with a "_method"
  // member for back ends that read the verb from the body.
  const Json activate = Json{{"is_active", 1}};
  // The order matters, because the first attempt that succeeds ends the chain. If /enable fails
  // and /restore is accepted, the three requests on the plain path are not sent.
  const net::HttpRequest attempts[] = {
      {.method = QStringLiteral("POST"), .path = path + QStringLiteral("/enable"), .body = net::HttpBody::json(Json::object())},
      {.method = QStringLiteral("POST"), .path = path + QStringLiteral("/restore"), .body = net::HttpBody::json(Json::object())},
      {.method = QStringLiteral("PUT"), .path = path, .body = net::HttpBody::json(activate)},
      {.method = QStringLiteral("PATCH"), .path = path, .body = net::HttpBody::json(activate)},
      {.method = QStringLiteral("POST"), .path = path, .body = net::HttpBody::json(Json{{"_method", "PUT"}, {"is_active", 1}})},
  };
  // Keeps a copy of the failure beyond its handler. Each later failure replaces it, so the caller
  // hears about the last attempt, not the first.
  std::optional<net::HttpError> lastFailure;
  for (const net::HttpRequest& attempt : attempts) {
    try {
      co_await http->send(attempt);
      co_return;
    } catch (const net::HttpError& failure) {
      lastFailure = failure;
    }
  }
  // Reached only after each attempt has failed with an HttpError, and the list of attempts is not
  // empty, so lastFailure holds a value here.
  throw ApiJson::mapHttpError(*lastFailure, QStringLiteral("Failed to enable order type."));
}

}  // namespace

OrderTypesApi::OrderTypesApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<OrderType>> OrderTypesApi::fetchOrderTypes() { return fetchList(http_, session_); }

QCoro::Task<OrderType> OrderTypesApi::createOrderType(OrderTypePayload payload) {
  return create(http_, session_, std::move(payload));
}

QCoro::Task<OrderType> OrderTypesApi::updateOrderType(QString id, OrderTypePayload payload) {
  return update(http_, session_, std::move(id), std::move(payload));
}

QCoro::Task<void> OrderTypesApi::disableOrderType(QString id) { return disable(http_, session_, std::move(id)); }

QCoro::Task<void> OrderTypesApi::enableOrderType(QString id) { return enable(http_, session_, std::move(id)); }

QList<OrderType> OrderTypesApi::readOrderTypes(const Json& body) {
  QList<OrderType> types;
  for (const Json& record : ApiJson::extractListDynamic(body)) {
    OrderType type = OrderType::fromApi(ApiJson::flattenRecord(record));
    // Trimmed for the check only; the type that is kept carries its id as it was read.
    const QString id = type.id.trimmed();
    if (!id.isEmpty() && id != u"0") types << std::move(type);
  }
  // Types equal in both sort order and name keep the order of the answer. For example (2, "A"),
  // (1, "B"), (1, "A") comes out as (1, "A"), (1, "B"), (2, "A").
  std::stable_sort(types.begin(), types.end(), [](const OrderType& a, const OrderType& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.name < b.name;
  });
  return types;
}

OrderType OrderTypesApi::readOrderType(const Json& body) {
  // Covers an answer without a usable body: reading an empty object gives a default type instead
  // of handing unwrapRecord something that is not a record.
  if (!body.is_object()) return OrderType::fromApi(Json::object());
  return OrderType::fromApi(ApiJson::unwrapRecord(body));
}

}  // namespace orvo
