#pragma once

// Requests that carry an "Idempotency-Key" header and may not be acted on twice (creating an invoice,
// issuing a draft, returning lines, cancelling an invoice, recording a cash movement, closing a session). The key is the client's own for one attempt; the branch keeps it with the answer it got.
//
// A request with a key the branch has not kept yet goes to its route; a successful answer (2xx) is kept
// with the key, the request's method, path and body. The same key again:
//   - for the same method, path and body (see below): the kept answer once more, with status 200 and the same body,
//     and "Idempotent-Replayed: true"; the route is not run again;
//   - for anything else: 422 {"message", "errors": {"idempotency_key": [...]}}, and nothing is done.
// A key that is empty after trimming, longer than 255 characters or holds control characters is refused
// with 400. Every answer to a keyed request names the key back in its "Idempotency-Key" header, so a
// client can tell that the key was heard. A key belongs to its user, company and branch: another user's
// identical key is another key. Bodies are compared by value: the members of an object in any order, and
// numbers by value.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"

namespace orvo::backend {

class LocalBackend;

inline constexpr auto kIdempotencyKeyHeader = "Idempotency-Key";
inline constexpr auto kIdempotentReplayedHeader = "Idempotent-Replayed";

// Runs `route` for the request at most once per key (see above); a request without the header goes to
// `route` as it is.
HttpResponse onceForKey(LocalBackend& backend, const HttpRequest& request,
                        const std::function<HttpResponse()>& route);

}  // namespace orvo::backend
