/*
 * Sends one POST under an idempotency key and turns what comes back into a KeyedReply or an
 * exception. The key goes out in a header, and the same header of the answer, trimmed and
 * compared, tells whether the key was named back. On success that lands in the reply; on failure
 * it goes to the caller's mapper, or is marked on the default ApiException.
 */
#include "core/services/keyed_post.h"

#include "core/models/api_exception.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {
namespace {

const QString kKeyHeader = QStringLiteral("Idempotency-Key");

}  // namespace

QCoro::Task<KeyedReply> postUnderKey(std::shared_ptr<net::HttpClient> http, QString path, net::QueryItems query,
                                     Json body, QString key, QString fallback, KeyedFailure failure) {
  net::HttpRequest request;
  request.method = QStringLiteral("POST");
  request.path = path;
  request.query = std::move(query);
  request.body = net::HttpBody::json(std::move(body));
  request.sendOnce = true;
  request.headers.set(kKeyHeader, key);
  // Filled in the handler and rethrown after it, so both ways of mapping a failure leave through
  // one place and the reply below is built from a real answer.
  std::exception_ptr refused;
  net::HttpResponse response;
  try {
    response = co_await http->send(std::move(request));
  } catch (const net::HttpError& error) {
    // The back end's own answers name the key back; something in front of it does not.
    const bool named = error.response() && error.response()->headers.value(kKeyHeader).trimmed() == key;
    if (failure) {
      refused = failure(error, named);
    } else {
      ApiException mapped = ApiJson::mapHttpError(error, fallback);
      mapped.withKeyNamedBack(named);
      refused = std::make_exception_ptr(mapped);
    }
  }
  if (refused) std::rethrow_exception(refused);
  KeyedReply reply;
  reply.body = resource::bodyOf(response);
  reply.replayed = response.headers.value(QStringLiteral("Idempotent-Replayed")).trimmed().compare(
                       QStringLiteral("true"), Qt::CaseInsensitive) == 0;
  reply.keyHeard = response.headers.value(kKeyHeader).trimmed() == key;
  co_return reply;
}

}  // namespace orvo
