// Sign-in, the signed-in user and sign-out.
//
//   POST /api/pos/v1/login            {"email", "password", "device_name"} -> {"token", "data": {"user",
//                                     "company_id", "branch_id"}}; 422 with field errors for missing
//                                     fields, 401 for a wrong e-mail or password
//   GET  /api/pos/v1/auth/me          {"data": user}   (the older "/user" and "/me" paths are not served: 404)
//   POST /api/pos/v1/logout           revokes the bearer token
//   POST /api/pos/v1/auth/logout      the same
//   POST /api/auth/logout             the same, on the authentication service's path
//
// The tenant ids of an answer are given only when there is nothing to choose: "company_id" when the user
// belongs to one company, "branch_id" when that company has one branch.
#include <QString>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

QString prefixed(const char* path) { return QLatin1String(LocalBackend::kApiPrefix) + QLatin1String(path); }

QString textMember(const Json& body, const char* key) {
  if (!body.is_object()) return {};
  const auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// The user as the API shows it: the stored record without the membership list, with the tenant ids the
// user has no choice about.
Json publicUser(const DataStore& data, const BackendUser& user) {
  Json record = user.record;
  record.erase("company_ids");
  record.erase("branch_ids");
  if (user.companyIds.size() == 1) {
    const QString companyId = user.companyIds.first();
    const Json* company = data.company(companyId);
    if (company) record["company_id"] = company->value("id", Json());
    const Json branches = data.branchesFor(user.id, companyId);
    if (branches.size() == 1) record["branch_id"] = branches[0].value("id", Json());
  }
  return record;
}

HttpResponse login(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  const QString email = textMember(body, "email").trimmed();
  const QString password = textMember(body, "password");

  Json errors = Json::object();
  if (email.isEmpty()) errors["email"] = Json::array({"The email field is required."});
  if (password.isEmpty()) errors["password"] = Json::array({"The password field is required."});
  if (!errors.empty()) {
    return HttpResponse::json(422, Json{{"message", "The given data was invalid."}, {"errors", errors}});
  }

  const BackendUser* user = backend.data().authenticate(email, password);
  if (!user) return HttpResponse::message(401, QStringLiteral("These credentials do not match our records."));

  const Json shown = publicUser(backend.data(), *user);
  Json data = Json::object();
  data["user"] = shown;
  if (shown.contains("company_id")) data["company_id"] = shown["company_id"];
  if (shown.contains("branch_id")) data["branch_id"] = shown["branch_id"];
  return HttpResponse::json(Json{{"token", backend.issueToken(user->id).toStdString()}, {"data", data}});
}

const BackendUser* signedInUser(LocalBackend& backend, const HttpRequest& request) {
  return backend.data().userById(request.userId);
}

HttpResponse logout(LocalBackend& backend, const HttpRequest& request) {
  backend.revokeToken(request.bearerToken);
  return HttpResponse::message(200, QStringLiteral("Signed out."));
}

}  // namespace

void registerAuthRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  router.add("POST", prefixed("/login"), Access::Public,
             [&backend](const HttpRequest& request) { return login(backend, request); });

  router.add("GET", prefixed("/auth/me"), Access::Protected, [&backend](const HttpRequest& request) {
    const BackendUser* user = signedInUser(backend, request);
    if (!user) return HttpResponse::message(401, QStringLiteral("Unauthenticated."));
    return HttpResponse::json(Json{{"data", publicUser(backend.data(), *user)}});
  });

  const auto revoke = [&backend](const HttpRequest& request) { return logout(backend, request); };
  router.add("POST", prefixed("/logout"), Access::Protected, revoke);
  router.add("POST", prefixed("/auth/logout"), Access::Protected, revoke);
  router.add("POST", QStringLiteral("/api/auth/logout"), Access::Protected, revoke);
}

}  // namespace orvo::backend
