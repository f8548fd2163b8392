/*
 * Stamps API requests with the session's token and tenant, and reports a 401 that refuses the
 * current token. Both hooks compare the request's origin with the base URL, which is asked for
 * anew each time, so the session's values go only to the API's own origin. No token or tenant is
 * kept here between calls.
 */
#include "core/services/auth_interceptor.h"

#include <QUrl>

#include <optional>

#include "core/services/session_storage.h"
#include "core/utils/url_origin.h"

namespace orvo {

namespace {

bool present(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

AuthInterceptor::AuthInterceptor(std::shared_ptr<SessionStorage> session, std::function<QString()> baseUrl,
                                 RefusedSession refused)
    : session_(std::move(session)), baseUrl_(std::move(baseUrl)), refused_(std::move(refused)) {}

bool AuthInterceptor::isApiOrigin(const QUrl& url) const {
  const QUrl api(baseUrl_ ? baseUrl_() : QString());
  // Without a base URL function the URL is empty and so not valid: no request matches, and nothing
  // is stamped or reported.
  return api.isValid() && !api.host().isEmpty() && isSameOrigin(url, api);
}

void AuthInterceptor::onRequest(net::HttpRequest& request) {
  if (!isApiOrigin(request.url)) return;

  if (!request.headers.contains(QStringLiteral("Authorization"))) {
    if (const std::optional<QString> token = session_->token(); present(token)) {
      request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    }
  }
  if (const std::optional<QString> companyId = session_->companyId(); present(companyId)) {
    request.headers.set(QStringLiteral("X-Company-ID"), *companyId);
  }
  if (const std::optional<QString> branchId = session_->branchId(); present(branchId)) {
    request.headers.set(QStringLiteral("X-Branch-ID"), *branchId);
  }
}

void AuthInterceptor::onFailedAnswer(const net::HttpRequest& request, const net::HttpResponse& answer) {
  if (answer.statusCode != 401 || !refused_ || !isApiOrigin(request.url)) return;
  const std::optional<QString> token = session_->token();
  if (!present(token)) return;
  // Compares the whole list, so a request with no such header, another token or two values reports
  // nothing.
  if (request.headers.values(QStringLiteral("Authorization")) != QStringList{QStringLiteral("Bearer ") + *token}) return;
  refused_(*token);
}

}  // namespace orvo
