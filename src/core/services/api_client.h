#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/net/http_client.h"

class QNetworkAccessManager;

namespace orvo {

class SessionStorage;

// The one HTTP client through which the program reaches the back end's REST API, with the session's
// bearer token and tenant stamped on its requests (AuthInterceptor).
//
// Options: 20 s to connect and 20 s of silence while receiving, no send limit; "Content-Type" and
// "Accept" "application/json" by default; JSON answers arrive decoded; any status outside 2xx fails
// with the answer attached. A request's path is appended to the base URL as it stands, unless it is
// an absolute address.
//
// The base URL starts as the one given and follows ApiConfig::baseUrl(): it is brought up to date
// when a request is issued, so an environment switch reaches the live client on its next request
// without a new client being built.
//
// Resource clients keep http() (a shared handle), not the ApiClient.
//
// A 401 that fails a request carrying the session's token (AuthInterceptor) is handed to the handler set
// with setSessionRefusedHandler, on the next turn of the event loop (never inside the failing request),
// once for each such answer; without a handler nothing happens beyond the request's own failure.
class ApiClient {
public:
  static constexpr std::chrono::seconds kConnectTimeout{20};
  static constexpr std::chrono::seconds kReceiveTimeout{20};

  // Without a manager the process-wide one is used.
  ApiClient(std::shared_ptr<SessionStorage> session, const QString& baseUrl, QNetworkAccessManager* manager = nullptr);

  const std::shared_ptr<net::HttpClient>& http() const { return http_; }
  const std::shared_ptr<SessionStorage>& session() const { return session_; }
  // The base URL the client used last (without bringing it up to date).
  QString baseUrl() const { return *baseUrl_; }

  // Called with the refused token; an empty handler removes it.
  using SessionRefusedHandler = std::function<void(const QString& token)>;
  void setSessionRefusedHandler(SessionRefusedHandler handler) { *refusedHandler_ = std::move(handler); }

private:
  std::shared_ptr<SessionStorage> session_;
  std::shared_ptr<QString> baseUrl_;
  std::shared_ptr<SessionRefusedHandler> refusedHandler_ = std::make_shared<SessionRefusedHandler>();
  std::shared_ptr<net::HttpClient> http_;
};

}  // namespace orvo
