// The companies a user may work in and their branches.
//
//   GET /api/pos/v1/companies                          {"data": [company, ...]}: the signed-in user's companies
//   GET /api/pos/v1/companies/{companyId}/branches     {"data": [branch, ...]}: the branches the user may work
//                                                      in; 404 for an unknown company, 403 for a company the
//                                                      user does not belong to
#include <QString>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

QString prefixed(const char* path) { return QLatin1String(LocalBackend::kApiPrefix) + QLatin1String(path); }

HttpResponse companies(LocalBackend& backend, const HttpRequest& request) {
  const DataStore& data = backend.data();
  Json list = Json::array();
  for (const Json& company : data.companies()) {
    if (data.belongsTo(request.userId, DataStore::idText(company.value("id", Json())))) list.push_back(company);
  }
  return HttpResponse::json(Json{{"data", list}});
}

HttpResponse branches(LocalBackend& backend, const HttpRequest& request) {
  const DataStore& data = backend.data();
  const QString companyId = request.param(QLatin1String(Router::kCompanyParam));
  const Json* company = data.company(companyId);
  if (!company) return HttpResponse::message(404, QStringLiteral("Not found."));
  if (!data.belongsTo(request.userId, companyId)) {
    return HttpResponse::message(403, QStringLiteral("This action is unauthorized."));
  }
  Json list = Json::array();
  for (Json branch : data.branchesFor(request.userId, companyId)) {
    if (!branch.contains("company_id")) branch["company_id"] = company->value("id", Json());
    list.push_back(std::move(branch));
  }
  return HttpResponse::json(Json{{"data", list}});
}

}  // namespace

void registerTenantRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  router.add("GET", prefixed("/companies"), Access::Protected,
             [&backend](const HttpRequest& request) { return companies(backend, request); });
  router.add("GET", prefixed("/companies/{companyId}/branches"), Access::Protected,
             [&backend](const HttpRequest& request) { return branches(backend, request); });
}

}  // namespace orvo::backend
