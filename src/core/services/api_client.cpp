#include "core/services/api_client.h"

#include "core/config/api_config.h"
#include "core/services/auth_interceptor.h"

namespace orvo {

ApiClient::ApiClient(std::shared_ptr<SessionStorage> session, const QString& baseUrl, QNetworkAccessManager* manager)
    : session_(std::move(session)), baseUrl_(std::make_shared<QString>(baseUrl)) {
  net::HttpClientOptions options;
  // Read when a request is issued: the process-wide base URL wins over the one the client holds.
  options.baseUrl = [state = baseUrl_] {
    const QString current = ApiConfig::baseUrl();
    if (*state != current) *state = current;
    return *state;
  };
  options.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                     {QStringLiteral("Accept"), QStringLiteral("application/json")}};
  options.timeouts.connect = kConnectTimeout;
  options.timeouts.receive = kReceiveTimeout;
  http_ = std::make_shared<net::HttpClient>(options, manager);
  // The origin check compares with the URL the request was resolved against.
  http_->addInterceptor(std::make_shared<AuthInterceptor>(session_, [state = baseUrl_] { return *state; }));
}

}  // namespace orvo
