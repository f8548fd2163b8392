#include "core/services/auth_interceptor.h"

#include <QUrl>

#include <optional>

#include "core/services/session_storage.h"

namespace orvo {

namespace {

int portOf(const QUrl& url) { return url.port(url.scheme() == u"https" ? 443 : 80); }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool present(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

AuthInterceptor::AuthInterceptor(std::shared_ptr<SessionStorage> session, std::function<QString()> baseUrl)
    : session_(std::move(session)), baseUrl_(std::move(baseUrl)) {}

void AuthInterceptor::onRequest(net::HttpRequest& request) {
  const QUrl api(baseUrl_ ? baseUrl_() : QString());
  if (!api.isValid() || api.host().isEmpty() || !sameOrigin(request.url, api)) return;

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

}  // namespace orvo
