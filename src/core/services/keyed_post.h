#pragma once

// A request that moves money (a return, a cancel, a cash movement, a session's close) sent once under its own
// idempotency key ("Idempotency-Key"), and what its answer says of the key: a back end that keeps keys names
// the key back on every answer to a keyed request and answers the same request again with what the first got
// ("Idempotent-Replayed: true"), so the same key and body sent again never act twice.
#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/utils/json.h"
#include "platform/net/http_request.h"

namespace orvo {

namespace net {
class HttpClient;
class HttpError;
}  // namespace net

// The answer of a keyed request.
struct KeyedReply {
  Json body = Json::object();  // the answer's body; an empty object without one
  bool replayed = false;       // the back end had the key: this is what its first request got
  bool keyHeard = false;       // the answer named the key back: the back end keeps keys

  bool operator==(const KeyedReply&) const = default;
};

// What a failed keyed request is thrown as, given whether its answer named the key back. The default is
// ApiJson::mapHttpError with the fallback text, marked with the key named back or not.
using KeyedFailure = std::function<std::exception_ptr(const net::HttpError& failure, bool keyNamedBack)>;

// POSTs `body` to `path` (with `query`) once (never sent twice by the transport) with the key in the
// "Idempotency-Key" header.
QCoro::Task<KeyedReply> postUnderKey(std::shared_ptr<net::HttpClient> http, QString path, net::QueryItems query,
                                     Json body, QString key, QString fallback, KeyedFailure failure = {});

}  // namespace orvo
