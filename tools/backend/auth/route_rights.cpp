/*
 * Decides whether a branch user may call a route. refuseBranchRoute fetches the user's grant,
 * reduces the route pattern to its part below the branch, looks that up with the method in a fixed
 * table and tests the listed keys against the grant. An empty result lets the request go on;
 * otherwise it carries the 403 to send. Routes absent from the table are open only to grants that
 * allow everything, so a new branch route needs a row here before other users can reach it.
 */
#include "backend/auth/route_rights.h"

#include <QRegularExpression>

#include "backend/auth/branch_access.h"
#include "backend/data/data_store.h"

namespace orvo::backend {
namespace {

// An empty list means that no key is needed: refuseBranchRoute lets every active grant through.
const QStringList kAnyAccess;
// One key of a list is enough, so a user with only create.pos.invoice passes the sales reading
// routes too.
const QStringList kSalesReaders{QStringLiteral("view.invoice"), QStringLiteral("create.pos.invoice")};
const QStringList kSelling{QStringLiteral("create.pos.invoice")};
const QStringList kSharing{QStringLiteral("share.invoice")};
const QStringList kCustomerReaders{QStringLiteral("view.customers")};
const QStringList kCustomerWriters{QStringLiteral("create.customers")};
const QStringList kCatalogueReaders{QStringLiteral("view.products"), QStringLiteral("view.categories"),
                                    QStringLiteral("create.pos.invoice")};
const QStringList kCatalogueWriters{QStringLiteral("view.products"), QStringLiteral("view.categories")};
const QStringList kUserManagers{QStringLiteral("manage.users")};
const QStringList kRoleManagers{QStringLiteral("manage.roles")};
const QStringList kRoleReaders{QStringLiteral("manage.roles"), QStringLiteral("manage.users")};

struct Entry {
  const char* method;
  const char* path;
  // A reference, not a copy: the list a row names must live at least as long as the table.
  const QStringList& keys;
};

// Paths are route patterns, not request paths, and are compared as plain text. Placeholder names
// must therefore be spelled as in the route's own pattern: one with {id} does not match a row with
// {roleId}. For the same reason /products/reorder and /products/{key} do not compete, and the
// order of rows would matter only if a method and path appeared twice.
const Entry kTable[] = {
    // the caller's own access and the catalogue of grantable permissions
    {"GET", "/access", kAnyAccess},
    {"GET", "/permissions", kAnyAccess},
    // roles and users
    {"GET", "/roles", kRoleReaders},
    {"GET", "/roles/{roleId}", kRoleReaders},
    {"POST", "/roles", kRoleManagers},
    {"PATCH", "/roles/{roleId}", kRoleManagers},
    {"DELETE", "/roles/{roleId}", kRoleManagers},
    {"GET", "/users", kUserManagers},
    {"GET", "/users/{branchUserId}", kUserManagers},
    {"POST", "/users", kUserManagers},
    {"PATCH", "/users/{branchUserId}", kUserManagers},
    {"DELETE", "/users/{branchUserId}", kUserManagers},
    // branch set-up every screen reads
    {"GET", "/settings", kAnyAccess},
    {"GET", "/payment-methods", kAnyAccess},
    {"GET", "/tags", kAnyAccess},
    {"GET", "/pos-templates", kAnyAccess},
    {"GET", "/order-types", kAnyAccess},
    {"POST", "/order-types", kSelling},
    {"PUT", "/order-types/{id}", kSelling},
    {"PATCH", "/order-types/{id}", kSelling},
    {"POST", "/order-types/{id}", kSelling},
    {"DELETE", "/order-types/{id}", kSelling},
    {"GET", "/waiters", kAnyAccess},
    {"POST", "/waiters", kSelling},
    {"POST", "/waiters/reorder", kSelling},
    {"PUT", "/waiters/{id}", kSelling},
    {"POST", "/waiters/{id}/enable", kSelling},
    {"DELETE", "/waiters/{id}", kSelling},
    {"GET", "/custom-fields", kAnyAccess},
    {"POST", "/custom-fields", kSelling},
    {"POST", "/custom-fields/{id}", kSelling},
    {"POST", "/custom-fields/{id}/enable", kSelling},
    {"DELETE", "/custom-fields/{id}", kSelling},
    {"GET", "/business-shifts", kAnyAccess},
    {"POST", "/business-shifts", kSelling},
    {"PUT", "/business-shifts/{id}", kSelling},
    {"DELETE", "/business-shifts/{id}", kSelling},
    // catalogue
    {"GET", "/products", kCatalogueReaders},
    {"GET", "/products/{key}", kCatalogueReaders},
    {"POST", "/products", kCatalogueWriters},
    {"POST", "/products/{key}", kCatalogueWriters},
    {"POST", "/products/reorder", kCatalogueWriters},
    {"GET", "/categories", kCatalogueReaders},
    {"POST", "/categories", kCatalogueWriters},
    {"PUT", "/categories/{id}", kCatalogueWriters},
    {"POST", "/categories/{id}", kCatalogueWriters},
    {"POST", "/categories/{id}/enable", kCatalogueWriters},
    {"DELETE", "/categories/{id}", kCatalogueWriters},
    {"POST", "/categories/reorder", kCatalogueWriters},
    {"GET", "/addon-groups", kCatalogueReaders},
    {"POST", "/addon-groups", kCatalogueWriters},
    {"PUT", "/addon-groups/{id}", kCatalogueWriters},
    {"DELETE", "/addon-groups/{id}", kCatalogueWriters},
    {"GET", "/tax-codes", kCatalogueReaders},
    // customers
    {"GET", "/customers", kCustomerReaders},
    {"POST", "/customers", kCustomerWriters},
    {"PUT", "/customers/{id}", kCustomerWriters},
    // invoices
    {"GET", "/invoices", kSalesReaders},
    {"GET", "/invoices/drafts", kSalesReaders},
    {"GET", "/invoices/{id}", kSalesReaders},
    {"GET", "/invoices/{id}/print-json", kSalesReaders},
    {"POST", "/invoices", kSelling},
    {"POST", "/invoices/{id}", kSelling},
    {"DELETE", "/invoices/{id}", kSelling},
    {"POST", "/invoices/{id}/issue", kSelling},
    {"POST", "/invoices/{id}/pay", kSelling},
    {"POST", "/invoices/{id}/return", kSelling},
    {"POST", "/invoices/{id}/cancel", kSelling},
    {"POST", "/invoices/{id}/send-sms", kSharing},
    {"POST", "/invoices/{id}/send-whatsapp", kSharing},
    {"GET", "/reports/{name}", kSalesReaders},
    // terminals, cashier sessions and cash movements
    {"GET", "/pos-terminals", kSalesReaders},
    {"POST", "/pos-terminals", kSelling},
    {"GET", "/cashier-sessions", kSalesReaders},
    {"GET", "/cashier-sessions/current", kSalesReaders},
    {"GET", "/cashier-sessions/{id}", kSalesReaders},
    {"POST", "/cashier-sessions/open", kSelling},
    {"POST", "/cashier-sessions/{id}/close", kSelling},
    {"GET", "/cashier-sessions/{id}/cash-movements", kSalesReaders},
    {"POST", "/cashier-sessions/{id}/cash-movements", kSelling},
    {"POST", "/cashier-sessions/{id}/cash-movements/{movementId}", kSelling},
    {"DELETE", "/cashier-sessions/{id}/cash-movements/{movementId}", kSelling},
};

// For view.invoice and create.pos.invoice this gives both names in double quotes, parted by a
// comma and a space.
QString quoted(const QStringList& keys) {
  QStringList parts;
  for (const QString& key : keys) parts << QLatin1Char('"') + key + QLatin1Char('"');
  return parts.join(QStringLiteral(", "));
}

HttpResponse refusal(const QString& message) { return HttpResponse::message(403, message); }

}  // namespace

std::optional<RouteRight> branchRouteRight(const QByteArray& method, const QString& branchPath) {
  for (const Entry& entry : kTable) {
    // Both comparisons are exact and case-sensitive, so a method in lower case or a path with a
    // trailing slash finds no row.
    if (method == entry.method && branchPath == QLatin1String(entry.path)) return RouteRight{entry.keys};
  }
  return std::nullopt;
}

std::optional<QString> branchPathOf(const QString& pattern) {
  // The braces are escaped because the placeholders themselves are matched, not the ids that fill
  // them; anything may stand before /companies.
  static const QRegularExpression prefix(QStringLiteral("^.*/companies/\\{companyId\\}/branches/\\{branchId\\}"));
  const QRegularExpressionMatch match = prefix.match(pattern);
  if (!match.hasMatch()) return std::nullopt;
  // With /x/companies/{companyId}/branches/{branchId}/invoices/{id} this leaves /invoices/{id},
  // the form the table uses. A pattern that ends at the branch leaves an empty path, which no row
  // has.
  return pattern.mid(match.capturedLength());
}

std::optional<HttpResponse> refuseBranchRoute(DataStore& data, const QByteArray& method, const QString& pattern,
                                              const QString& companyId, const QString& branchId,
                                              const QString& userId) {
  const std::optional<BranchGrant> grant = activeGrant(data, companyId, branchId, userId);
  if (!grant) return refusal(QStringLiteral("You do not have access to this branch."));
  // Tested before the table lookup, so full access also covers routes without a row. It reads
  // allowAll, not readsAsUnrestricted: an empty key list or a reserved role name gives no pass
  // here.
  if (grant->allowAll) return std::nullopt;
  const std::optional<QString> path = branchPathOf(pattern);
  // A pattern outside a branch and a branch route without a row both leave this empty, and are
  // refused alike.
  const std::optional<RouteRight> right = path ? branchRouteRight(method, *path) : std::nullopt;
  if (!right) return refusal(QStringLiteral("This action needs full access to the branch."));
  if (right->anyOf.isEmpty()) return std::nullopt;
  for (const QString& key : right->anyOf) {
    if (grant->holds(Json(key.toStdString()))) return std::nullopt;
  }
  // The list has at least one key here, since an empty one returned above, so first() is valid.
  if (right->anyOf.size() == 1) {
    return refusal(QStringLiteral("You do not have the \"%1\" permission needed for this action.")
                       .arg(right->anyOf.first()));
  }
  return refusal(QStringLiteral("You need one of the permissions %1 for this action.").arg(quoted(right->anyOf)));
}

}  // namespace orvo::backend
