#pragma once

#include "platform/net/http_request.h"

namespace orvo::net {

// Sees (and may change) every request of a client before it is sent, in the order the
// interceptors were added. `request.url` already holds the resolved absolute URL, and the
// client's default headers are already merged into `request.headers`. When the server redirects,
// the interceptors run again for the new URL on the caller's request.
class RequestInterceptor {
public:
  virtual ~RequestInterceptor() = default;
  virtual void onRequest(HttpRequest& request) = 0;
};

}  // namespace orvo::net
