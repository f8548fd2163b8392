#pragma once

#include <QString>

#include <functional>

#include "platform/net/http_headers.h"
#include "platform/net/transfer_timeouts.h"

namespace orvo::net {

struct HttpClientOptions {
  // Read on every request (the base URL can change while the program runs); a request's relative
  // path is appended to it as it is.
  std::function<QString()> baseUrl;
  // Sent with every request unless the request sets a field of the same name.
  HttpHeaders headers;
  // The client's limits; absent means no limit.
  TransferTimeouts timeouts;
  // Off: any status outside 2xx fails as HttpError BadResponse. On: every status below 500 is
  // handed back as an answer and only 5xx fails.
  bool statusesBelow500AreAnswers = false;
};

}  // namespace orvo::net
