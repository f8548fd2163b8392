#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/pos_payment_method.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The payment methods of the selected branch.
class PaymentMethodsApi {
public:
  PaymentMethodsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET <branch>/payment-methods?per_page=100 (the first page only). The active methods with a key,
  // in the answer's order. Failures: ApiException mapped with "Failed to load payment methods.".
  QCoro::Task<QList<PosPaymentMethod>> fetchPaymentMethods();

  // The methods of an answer: a bare list, or any list shape of the envelope; records are flattened,
  // bare method names read as names. Methods without a key or inactive are left out.
  static QList<PosPaymentMethod> readPaymentMethods(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
