#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/net/request_interceptor.h"

namespace orvo {

class SessionStorage;

// Stamps the requests of the API client with the session: "Authorization: Bearer <token>",
// "X-Company-ID" and "X-Branch-ID", each only when the session holds a non-empty value. The session
// is read afresh on every request, so a token or tenant saved before a request is seen by it.
//
// Only requests for the API's own origin (scheme, host and port of the current base URL) are
// stamped: an absolute address elsewhere (a file store, another service) gets none of these
// headers, and neither does a redirect hop that leaves the origin. An "Authorization" header the
// caller set itself is left as it is (sign-out revokes a given token, whatever the session holds by
// then). The interceptor never rejects a request and never looks at answers.
class AuthInterceptor final : public net::RequestInterceptor {
public:
  AuthInterceptor(std::shared_ptr<SessionStorage> session, std::function<QString()> baseUrl);

  void onRequest(net::HttpRequest& request) override;

private:
  std::shared_ptr<SessionStorage> session_;
  std::function<QString()> baseUrl_;
};

}  // namespace orvo
