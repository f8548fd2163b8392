/*
 * Loads a branch's payment methods and keeps the usable ones. The public fetch starts a coroutine
 * holding its own copies of the client and session, and the answer's body goes through the static
 * reader, which can also be used alone.
 */
#include "core/services/payment_methods_api.h"

#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"

namespace orvo {
namespace {

QCoro::Task<QList<PosPaymentMethod>> fetch(std::shared_ptr<net::HttpClient> http,
                                           std::shared_ptr<SessionStorage> session) {
  const QString path = resource::scopedPath(*session, QStringLiteral("/payment-methods"));
  const net::QueryItems query = {{QStringLiteral("per_page"), QStringLiteral("100")}};
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query),
                                          QStringLiteral("Failed to load payment methods."));
  co_return PaymentMethodsApi::readPaymentMethods(resource::bodyOf(response));
}

}  // namespace

PaymentMethodsApi::PaymentMethodsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<PosPaymentMethod>> PaymentMethodsApi::fetchPaymentMethods() { return fetch(http_, session_); }

QList<PosPaymentMethod> PaymentMethodsApi::readPaymentMethods(const Json& body) {
  Json items = Json::array();
  // A bare list is taken whole, so entries that are plain names survive to the loop below; an
  // object goes through extractList. A body of another kind leaves the list empty and gives no
  // methods.
  if (body.is_array()) {
    items = body;
  } else if (body.is_object()) {
    for (Json& record : ApiJson::extractList(body)) items.push_back(std::move(record));
  }
  QList<PosPaymentMethod> methods;
  for (const Json& item : items) {
    // Objects are read as records and anything else as a bare value, so one list may mix both.
    const PosPaymentMethod method = item.is_object() ? PosPaymentMethod::fromApi(ApiJson::flattenRecord(item))
                                                     : PosPaymentMethod::fromApiValue(item);
    if (!method.methodKey.isEmpty() && method.isActive) methods << method;
  }
  return methods;
}

}  // namespace orvo
