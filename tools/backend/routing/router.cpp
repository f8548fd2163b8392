/*
 * Keeps the registered routes and finds the best one for a request by trying them all. Methods are
 * upper-cased when added but compared exactly, so match() needs an upper-case method.
 */
#include "backend/routing/router.h"

namespace orvo::backend {

bool Route::isTenantRoute() const {
  return pattern.hasParameter(QLatin1String(Router::kCompanyParam)) &&
         pattern.hasParameter(QLatin1String(Router::kBranchParam));
}

void Router::add(const QByteArray& method, const QString& pattern, Access access, RouteHandler handler) {
  routes_.push_back(Route{method.toUpper(), PathPattern(pattern), access, std::move(handler)});
}

std::optional<RouteMatch> Router::match(const QByteArray& method, const QString& encodedPath) const {
  std::optional<RouteMatch> best;
  for (const Route& route : routes_) {
    if (route.method != method) continue;
    auto params = route.pattern.match(encodedPath);
    if (!params) continue;
    // With >=, a later route must have strictly more literals to replace the best.
    if (best && best->route->pattern.literalCount() >= route.pattern.literalCount()) continue;
    best = RouteMatch{&route, std::move(*params)};
  }
  return best;
}

}  // namespace orvo::backend
