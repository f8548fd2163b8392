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
// then). The interceptor never rejects a request.
//
// It looks at one kind of answer: a 401 that fails a request for the API's origin which carried the
// token the session holds at that moment means the back end no longer accepts the session; the
// interceptor then calls `refused` (given the refused token). A 401 for a token that a newer sign-in
// replaced meanwhile, one for a caller's own "Authorization" that is not the session's, and one the
// caller takes as an answer (sign-out's revocation) call nothing.
class AuthInterceptor final : public net::RequestInterceptor {
public:
  using RefusedSession = std::function<void(const QString& token)>;

  AuthInterceptor(std::shared_ptr<SessionStorage> session, std::function<QString()> baseUrl,
                  RefusedSession refused = {});

  void onRequest(net::HttpRequest& request) override;
  void onFailedAnswer(const net::HttpRequest& request, const net::HttpResponse& answer) override;

private:
  bool isApiOrigin(const QUrl& url) const;

  std::shared_ptr<SessionStorage> session_;
  std::function<QString()> baseUrl_;
  RefusedSession refused_;
};

}  // namespace orvo
