#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "backend/http/http_response.h"

namespace orvo::backend {

class DataStore;

// The permission keys each branch route asks of its caller, checked before the route's handler runs. A caller
// whose role allows everything passes every check; any other caller needs an active access to the branch and,
// where the route names keys, at least one of them. A branch route missing from the table is open to callers
// allowed everything only, so that a new route is refused until its keys are written down here.
//
// Reading:  invoices, their print data, drafts, reports, cashier sessions and terminals: "view.invoice" or
//           "create.pos.invoice" (whoever may see the sales history); customers: "view.customers"; the
//           catalogue (products, categories, add-on groups, tax codes): "view.products", "view.categories" or
//           "create.pos.invoice" (the till sells from it); the branch's set-up (settings, payment methods,
//           order types, tags, waiters, shifts, custom fields, print templates), its own access and the
//           permission catalogue: any active access; roles: "manage.roles" or "manage.users"; users:
//           "manage.users".
// Writing:  invoices, cashier sessions, cash movements and terminals: "create.pos.invoice"; sending an
//           invoice: "share.invoice"; customers: "create.customers"; the catalogue: "view.products" or
//           "view.categories" (the products pages that make it); order types, waiters, shifts and custom
//           fields: "create.pos.invoice" (their pages' key); users: "manage.users"; roles: "manage.roles".
struct RouteRight {
  QStringList anyOf;  // empty: any active access to the branch
};

// The right of a branch route, by method and the pattern's text below ".../branches/{branchId}".
std::optional<RouteRight> branchRouteRight(const QByteArray& method, const QString& branchPath);

// The pattern's text below ".../branches/{branchId}", or nullopt for a route outside a branch.
std::optional<QString> branchPathOf(const QString& pattern);

// 403 with a message when the user may not call the branch route; nullopt when he may.
std::optional<HttpResponse> refuseBranchRoute(DataStore& data, const QByteArray& method, const QString& pattern,
                                              const QString& companyId, const QString& branchId,
                                              const QString& userId);

}  // namespace orvo::backend
