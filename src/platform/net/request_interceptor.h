#pragma once

#include "platform/net/http_request.h"
#include "platform/net/http_response.h"

namespace orvo::net {

// Sees (and may change) every request of a client before it is sent, in the order the
// interceptors were added. `request.url` already holds the resolved absolute URL, and the
// client's default headers are already merged into `request.headers`. When the server redirects,
// the interceptors run again for the new URL on the caller's request.
class RequestInterceptor {
public:
  virtual ~RequestInterceptor() = default;
  virtual void onRequest(HttpRequest& request) = 0;

  // Sees an answer whose status fails the request (an HttpError BadResponse follows), with the request
  // as it was sent (after every interceptor). An answer the caller takes as an answer
  // (statusesBelow500AreAnswers) and a redirect are not shown. Must not throw.
  virtual void onFailedAnswer(const HttpRequest& request, const HttpResponse& answer) {
    (void)request;
    (void)answer;
  }
};

}  // namespace orvo::net
