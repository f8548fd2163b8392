#include "core/services/api_client.h"

#include <QCoreApplication>

#include "core/config/api_config.h"
#include "core/services/auth_interceptor.h"
#include "platform/async/post_to_event_loop.h"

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
  // A refused session is reported on the next turn, to the handler set by then.
  const auto refused = [handler = std::weak_ptr<SessionRefusedHandler>(refusedHandler_)](const QString& token) {
    postToEventLoop(QCoreApplication::instance(), [handler, token] {
      const std::shared_ptr<SessionRefusedHandler> current = handler.lock();
      if (current && *current) (*current)(token);
    });
  };
  // The origin check compares with the URL the request was resolved against.
  http_->addInterceptor(std::make_shared<AuthInterceptor>(session_, [state = baseUrl_] { return *state; }, refused));
}

}  // namespace orvo
