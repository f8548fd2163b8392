#include "core/services/auth_interceptor.h"

#include <QUrl>

#include <optional>

#include "core/services/session_storage.h"
#include "core/utils/url_origin.h"

namespace orvo {

namespace {

bool present(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

AuthInterceptor::AuthInterceptor(std::shared_ptr<SessionStorage> session, std::function<QString()> baseUrl)
    : session_(std::move(session)), baseUrl_(std::move(baseUrl)) {}

void AuthInterceptor::onRequest(net::HttpRequest& request) {
  const QUrl api(baseUrl_ ? baseUrl_() : QString());
  if (!api.isValid() || api.host().isEmpty() || !isSameOrigin(request.url, api)) return;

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
