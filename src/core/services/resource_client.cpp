/*
 * Supplies the paths, requests and error mapping that resource calls share. A caller forms its
 * path from the tenant ids in the session, sends its request and passes the pending answer through
 * withMappedErrors, then reads the result with bodyOf. The path functions throw on a missing
 * tenant or id, before anything is sent.
 */
#include "core/services/resource_client.h"

#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/path_segment.h"
#include "platform/l10n/translation_loader.h"
#include "platform/net/http_error.h"

namespace orvo::resource {

QString tenantRequiredMessage() { return QStringLiteral("Company and branch must be selected."); }

std::optional<QString> tenantPath(const SessionStorage& session) {
  const std::optional<QString> companyId = session.companyId();
  const std::optional<QString> branchId = session.branchId();
  if (!companyId || companyId->isEmpty() || !branchId || branchId->isEmpty()) return std::nullopt;
  return QStringLiteral("/companies/") + encodePathSegment(*companyId) + QStringLiteral("/branches/") +
         encodePathSegment(*branchId);
}

QString scopedPath(const SessionStorage& session, const QString& resourcePath) {
  const std::optional<QString> tenant = tenantPath(session);
  if (!tenant) throw ApiException(tenantRequiredMessage());
  return *tenant + resourcePath;
}

QString idSegment(const QString& id) {
  if (id.isEmpty()) throw ApiException(orvo::tr(QStringLiteral("common.record_id_missing")));
  return encodePathSegment(id);
}

net::HttpRequest jsonRequest(const QString& method, const QString& path, net::QueryItems query, net::HttpBody body) {
  net::HttpRequest request;
  request.method = method;
  request.path = path;
  request.query = std::move(query);
  request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
  request.body = std::move(body);
  return request;
}

// Lets callers look up keys without testing for null first. A body of another type is returned
// unchanged.
Json bodyOf(const net::HttpResponse& response) {
  return response.data.is_null() ? Json::object() : response.data;
}

QCoro::Task<net::HttpResponse> withMappedErrors(QCoro::Task<net::HttpResponse> request, QString fallback,
                                                FailureWrap wrap) {
  // Kept outside the try block so that wrap and the final throw run after the handler has ended.
  std::optional<ApiException> mapped;
  try {
    co_return co_await std::move(request);
  } catch (const net::HttpError& failure) {
    mapped.emplace(ApiJson::mapHttpError(failure, fallback));
  }
  // wrap may throw a type of its own; if it returns, the mapped exception is thrown below.
  if (wrap) wrap(*mapped);
  throw *mapped;
}

}  // namespace orvo::resource
