#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/routing/path_pattern.h"

namespace orvo::backend {

// Who may call a route: anyone, or only a request with a bearer token the back end issued.
enum class Access { Public, Protected };

using RouteHandler = std::function<HttpResponse(const HttpRequest&)>;

struct Route {
  QByteArray method;
  PathPattern pattern;
  Access access;
  RouteHandler handler;

  // A route under /companies/{companyId}/branches/{branchId}/: the back end checks that the company and
  // branch exist (and that the signed-in user belongs to the company) before the handler runs.
  bool isTenantRoute() const;
};

struct RouteMatch {
  const Route* route = nullptr;
  QMap<QString, QString> params;
};

// Routes by method and path pattern. When several patterns match, the one with more literal segments
// wins ("/products/search" before "/products/{id}"); on a tie, the one registered first.
class Router {
 public:
  static constexpr auto kCompanyParam = "companyId";
  static constexpr auto kBranchParam = "branchId";

  void add(const QByteArray& method, const QString& pattern, Access access, RouteHandler handler);

  std::optional<RouteMatch> match(const QByteArray& method, const QString& encodedPath) const;
  // Every route, in the order added.
  const std::deque<Route>& routes() const { return routes_; }

 private:
  std::deque<Route> routes_;  // a deque keeps matched routes in place while others are added
};

}  // namespace orvo::backend
