/*
 * Runs a route at most once per successful idempotency key by keeping its answers among the
 * branch's records. onceForKey first looks for an entry with the same key and user, then compares
 * method, path and body to choose between replaying the kept answer and refusing with 422. Only
 * when no entry matches does the route run, and a 2xx answer is then stored for later repeats.
 */
#include "backend/routes/idempotency_keys.h"

#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routing/router.h"

namespace orvo::backend {
namespace {

// The branch's kept keys: {"key", "user", "method", "path", "body", "status", "answer"} (the answer's raw
// body).
const QString kKeptKeys = QStringLiteral("idempotency_keys");
constexpr int kLongestKey = 255;

// Two JSON values are the same request body: objects with the same members whatever their order, arrays
// item by item, numbers by value (2 and 2.0 alike), everything else as it is.
bool sameValue(const Json& left, const Json& right) {
  if (left.is_object() && right.is_object()) {
    // Equal sizes plus every left name found on the right prove the same member set, so no second
    // pass from right to left is needed.
    if (left.size() != right.size()) return false;
    for (const auto& [name, member] : left.items()) {
      const auto other = right.find(name);
      if (other == right.end() || !sameValue(member, *other)) return false;
    }
    return true;
  }
  if (left.is_array() && right.is_array()) {
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
      if (!sameValue(left[i], right[i])) return false;
    }
    return true;
  }
  // Scalars and mixed kinds end here; an array against an object is unequal.
  return left == right;
}

bool isUsableKey(const QByteArray& key) {
  if (key.trimmed().isEmpty() || key.size() > kLongestKey) return false;
  for (const char c : key) {
    // Without the cast, a platform with signed char would see bytes from 0x80 up as negative and
    // refuse them as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

HttpResponse naming(HttpResponse answer, const QByteArray& key) {
  answer.withHeader(kIdempotencyKeyHeader, key);
  return answer;
}

}  // namespace

HttpResponse onceForKey(LocalBackend& backend, const HttpRequest& request,
                        const std::function<HttpResponse()>& route) {
  if (!request.hasHeader(kIdempotencyKeyHeader)) return route();
  const QByteArray key = request.header(kIdempotencyKeyHeader).trimmed();
  if (!isUsableKey(key)) return HttpResponse::message(400, QStringLiteral("The Idempotency-Key header is invalid."));

  Json& kept = backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                      request.param(QLatin1String(Router::kBranchParam)), kKeptKeys);
  const std::string keyText = key.toStdString();
  // A request without JSON counts as null, so two bodiless cancels under one key compare equal.
  const Json body = request.json.value_or(Json());
  // A key is its user's: another user's identical key is another key.
  const std::string userText = request.userId.toStdString();
  for (const Json& entry : kept) {
    if (entry.value("key", std::string()) != keyText || entry.value("user", std::string()) != userText) continue;
    const bool same = entry.value("method", std::string()) == request.method.toStdString() &&
                      entry.value("path", std::string()) == request.path.toStdString() &&
                      sameValue(entry.value("body", Json()), body);
    if (!same) {
      return naming(validationFailure(Json{{"idempotency_key",
                                            Json::array({"The idempotency key was already used for another request."})}}),
                    key);
    }
    // The first answer may have been 201, but a replay is always 200; only the kept body is
    // restored, not the earlier headers.
    HttpResponse replay = HttpResponse::json(200, Json());
    replay.body = QByteArray::fromStdString(entry.value("answer", std::string()));
    replay.withHeader(kIdempotentReplayedHeader, "true");
    return naming(std::move(replay), key);
  }

  HttpResponse answer = route();
  // A failed answer leaves no entry, so after a 422 the client may send a corrected body under the
  // same key and the route runs again.
  if (answer.status >= 200 && answer.status < 300) {
    // A delay or dropped connection set on the answer is not kept, so a retry after a lost answer
    // gets its replay without them.
    kept.push_back(Json{{"key", keyText},
                        {"user", userText},
                        {"method", request.method.toStdString()},
                        {"path", request.path.toStdString()},
                        {"body", body},
                        {"status", answer.status},
                        {"answer", answer.body.toStdString()}});
  }
  return naming(std::move(answer), key);
}

}  // namespace orvo::backend
