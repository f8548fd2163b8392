// What a user may do in a branch, the branch's roles and users, and the catalogue of grantable permissions.
// All routes lie under /api/pos/v1/companies/{companyId}/branches/{branchId}.
//
//   GET    .../access          {"data": {"id", "user_id", "role": {"id", "name"}?, "permissions": [...],
//                              "allow_all"}}: the signed-in user's access; 403 without active access to the branch
//   GET    .../permissions     {"data": [{"key", "label", "group"}, ...]}
//   GET    .../roles           {"data": [role, ...]}             roles: JSON:API records, attributes "name",
//   GET    .../roles/{id}      {"data": role}                    "is_system", "permission_keys"
//   POST   .../roles           {"name", "permission_keys"} -> 201 {"data": role}; 422 without a name
//   PATCH  .../roles/{id}      the same fields -> {"data": role}; 403 for a system role
//   DELETE .../roles/{id}      204; 403 for a system role, 409 while users hold it
//   GET    .../users           {"data": [branch user, ...], "included": [user, ...]}; "per_page" caps the list
//   GET    .../users/{id}      {"data": branch user, "included": [user]}
//   POST   .../users           {"email", "name", "phone", "country", "locale", "password", "authorization"}
//                              -> 201; a new e-mail needs a password; 422 for a user who already has access
//   PATCH  .../users/{id}      {"authorization"} -> {"data": branch user, ...}
//   DELETE .../users/{id}      204; 422 for the caller's own access
//
// A branch user is a JSON:API record (type "branch_users") with attributes "active" and "authorization"
// ({"mode": "role", "role": {"id", "name"}} or {"mode": "direct", "permission_keys": [...]}) and a "user"
// relationship to the person (type "users": "name", "email"), who is listed under "included".
// Reading roles needs "manage.roles" or "manage.users" (a user manager picks roles); reading users and every
// user write needs "manage.users"; role writes need "manage.roles" (a role with "allow_all" holds every key).
// A write grants only what the caller holds: the keys of a role or of a direct authorization must all be the
// caller's, and an allow-all role is given only by an allow-all caller (403 otherwise). What the client reads
// as allowing everything is given only by an allow-all caller too: a reserved role name ("Owner", "Admin",
// "...administrator...", see isReservedRoleName), given to a role or by assigning a role that bears one, and
// an empty key list, of a role or of a direct authorization. Nobody changes his own authorization, nor
// changes or deletes the role he holds, nor changes or revokes a user, nor changes or deletes a role, whose
// access is wider than his own (allows everything, or reads so: no keys at all or a role of a reserved name, as
// the client counts them; or holds a key the caller lacks) (403).
//
// Role names are stored normalised (normalizedRoleName: compatibility form, no control or format characters)
// and checked against the reserved ones by what a reader sees (isReservedRoleName).
//
// Branch data: "roles" [{"id", "name", "is_system", "allow_all", "permission_keys"}] and "branch_users"
// [{"id", "user_id", "active", "authorization": {"mode", "role_id" | "permission_keys"}}].
#include <QString>
#include <QStringList>

#include <algorithm>

#include "backend/auth/branch_access.h"
#include "backend/data/data_store.h"
#include "backend/data/record_names.h"
#include "backend/local_backend.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

const QString kRoles = QStringLiteral("roles");
const QString kBranchUsers = QStringLiteral("branch_users");

struct Scope {
  QString companyId;
  QString branchId;
};

Scope scopeOf(const HttpRequest& request) {
  return {request.param(QLatin1String(Router::kCompanyParam)), request.param(QLatin1String(Router::kBranchParam))};
}

const Json kCatalog = Json::array({
    {{"key", "create.pos.invoice"}, {"label", "Create POS invoices"}, {"group", "Sales"}},
    {{"key", "view.invoice"}, {"label", "View invoices"}, {"group", "Sales"}},
    {{"key", "share.invoice"}, {"label", "Share invoices"}, {"group", "Sales"}},
    {{"key", "create.credit-note"}, {"label", "Create credit notes"}, {"group", "Sales"}},
    {{"key", "view.products"}, {"label", "View products"}, {"group", "Catalogue"}},
    {{"key", "view.categories"}, {"label", "View categories"}, {"group", "Catalogue"}},
    {{"key", "view.customers"}, {"label", "View customers"}, {"group", "Customers"}},
    {{"key", "create.customers"}, {"label", "Create customers"}, {"group", "Customers"}},
    {{"key", "manage.users"}, {"label", "Manage users"}, {"group", "Administration"}},
    {{"key", "manage.roles"}, {"label", "Manage roles"}, {"group", "Administration"}},
});

bool isCatalogKey(const std::string& key) {
  return std::any_of(kCatalog.begin(), kCatalog.end(), [&key](const Json& entry) { return entry["key"] == key; });
}

Json* findById(Json& list, const QString& id) {
  for (Json& record : list) {
    if (DataStore::idText(record.value("id", Json())) == id) return &record;
  }
  return nullptr;
}

Json nextId(const Json& list) {
  long long highest = 0;
  for (const Json& record : list) {
    const Json& id = record.value("id", Json());
    if (id.is_number_integer()) highest = std::max(highest, id.get<long long>());
  }
  return highest + 1;
}

Json* branchUserOf(Json& branchUsers, const QString& userId) {
  for (Json& record : branchUsers) {
    if (DataStore::idText(record.value("user_id", Json())) == userId) return &record;
  }
  return nullptr;
}

// The active access of the signed-in user in the branch; nullopt without one.
std::optional<BranchGrant> callerGrant(DataStore& data, const Scope& scope, const QString& userId) {
  return activeGrant(data, scope.companyId, scope.branchId, userId);
}

bool grants(const BranchGrant& grant, const char* key) { return grant.holds(Json(key)); }

HttpResponse forbidden() { return HttpResponse::message(403, QStringLiteral("This action is unauthorized.")); }

HttpResponse invalid(const char* field, const char* message) {
  return HttpResponse::json(
      422, Json{{"message", message}, {"errors", Json{{field, Json::array({message})}}}});
}

// Runs `handle` when the caller may manage `key` (or `otherKey` when given); 403 otherwise.
template <typename Handle>
HttpResponse withRight(LocalBackend& backend, const HttpRequest& request, const char* key, Handle handle,
                       const char* otherKey = nullptr) {
  const Scope scope = scopeOf(request);
  const std::optional<BranchGrant> grant = callerGrant(backend.data(), scope, request.userId);
  if (!grant || !(grants(*grant, key) || (otherKey && grants(*grant, otherKey)))) return forbidden();
  return handle(scope);
}

// Keys the caller may hand out: every one he holds himself.
bool holdsAll(const BranchGrant& caller, const Json& keys) { return caller.allowAll || caller.holdsAll(keys); }

HttpResponse cannotGrant() {
  return HttpResponse::message(403, QStringLiteral("You cannot grant permissions you do not hold."));
}

bool isEmptyKeyList(const Json& keys) { return !keys.is_array() || keys.empty(); }

QString nameOf(const Json& role) {
  const Json& name = role.value("name", Json());
  return name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString();
}

// What only an allow-all caller may give in a role: a reserved name, or no keys at all (both read as allowing
// everything); a response when the caller may not.
std::optional<HttpResponse> refuseReservedRole(const BranchGrant& caller, const Json& role) {
  if (caller.allowAll) return std::nullopt;
  if (isReservedRoleName(nameOf(role))) {
    return HttpResponse::message(
        403, QStringLiteral("Only a user with full access can name a role \"%1\".").arg(nameOf(role).trimmed()));
  }
  if (isEmptyKeyList(role.value("permission_keys", Json()))) {
    return HttpResponse::message(403, QStringLiteral("Only a user with full access can save a role without permissions."));
  }
  return std::nullopt;
}

// 403 when the role's access is wider than the caller's: it allows everything or reads so (no keys, a reserved
// name), or holds a key the caller lacks.
std::optional<HttpResponse> refuseWiderRole(DataStore& data, const Scope& scope, const QString& callerId,
                                            const Json& role, const QString& message) {
  const std::optional<BranchGrant> caller = callerGrant(data, scope, callerId);
  BranchGrant roleGrant;
  roleGrant.keys = role.value("permission_keys", Json::array());
  if (!roleGrant.keys.is_array()) roleGrant.keys = Json::array();
  roleGrant.allowAll = role.value("allow_all", false) == true;
  roleGrant.role = &role;
  if (!caller || roleGrant.isWiderThan(*caller)) return HttpResponse::message(403, message);
  return std::nullopt;
}

// The role the caller holds, or an empty text.
QString callerRoleId(DataStore& data, const Scope& scope, const QString& userId) {
  const Json* record = branchUserOf(data.records(scope.companyId, scope.branchId, kBranchUsers), userId);
  if (!record) return QString();
  const Json authorization = record->value("authorization", Json::object());
  if (authorization.value("mode", "") != "role") return QString();
  return DataStore::idText(authorization.value("role_id", Json()));
}

// --- roles ---

Json roleResource(const Json& role) {
  Json attributes = Json::object();
  attributes["name"] = role.value("name", "");
  attributes["is_system"] = role.value("is_system", false);
  attributes["permission_keys"] = role.value("permission_keys", Json::array());
  return Json{{"id", role.value("id", Json())}, {"type", "roles"}, {"attributes", attributes}};
}

// The name and keys of a role body; a response when they do not do.
std::optional<HttpResponse> readRoleBody(const Json& body, bool nameRequired, Json& role) {
  if (body.contains("name")) {
    const QString name =
        body["name"].is_string() ? normalizedRoleName(QString::fromStdString(body["name"].get<std::string>())) : QString();
    if (name.isEmpty()) return invalid("name", "The name field is required.");
    role["name"] = name.toStdString();
  } else if (nameRequired) {
    return invalid("name", "The name field is required.");
  }
  if (body.contains("permission_keys")) {
    const Json& keys = body["permission_keys"];
    if (!keys.is_array()) return invalid("permission_keys", "The permission keys must be a list.");
    for (const Json& key : keys) {
      if (!key.is_string() || !isCatalogKey(key.get<std::string>())) {
        return invalid("permission_keys", "The permission keys must name grantable permissions.");
      }
    }
    role["permission_keys"] = keys;
  }
  return std::nullopt;
}

HttpResponse listRoles(LocalBackend& backend, const HttpRequest& request) {
  return withRight(
      backend, request, "manage.roles",
      [&](const Scope& scope) {
        Json list = Json::array();
        for (const Json& role : backend.data().records(scope.companyId, scope.branchId, kRoles)) {
          list.push_back(roleResource(role));
        }
        return HttpResponse::json(Json{{"data", list}});
      },
      "manage.users");
}

HttpResponse getRole(LocalBackend& backend, const HttpRequest& request) {
  return withRight(
      backend, request, "manage.roles",
      [&](const Scope& scope) {
        Json& roles = backend.data().records(scope.companyId, scope.branchId, kRoles);
        const Json* role = findById(roles, request.param(QStringLiteral("roleId")));
        if (!role) return HttpResponse::message(404, QStringLiteral("Not found."));
        return HttpResponse::json(Json{{"data", roleResource(*role)}});
      },
      "manage.users");
}

HttpResponse createRole(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.roles", [&](const Scope& scope) {
    Json& roles = backend.data().records(scope.companyId, scope.branchId, kRoles);
    Json role = Json{{"id", nextId(roles)}, {"name", ""}, {"is_system", false}, {"permission_keys", Json::array()}};
    if (auto failure = readRoleBody(request.json.value_or(Json::object()), true, role)) return *failure;
    const BranchGrant caller = *callerGrant(backend.data(), scope, request.userId);
    if (auto refusal = refuseReservedRole(caller, role)) return *refusal;
    if (!holdsAll(caller, role["permission_keys"])) return cannotGrant();
    roles.push_back(role);
    return HttpResponse::json(201, Json{{"data", roleResource(role)}});
  });
}

HttpResponse updateRole(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.roles", [&](const Scope& scope) {
    Json& roles = backend.data().records(scope.companyId, scope.branchId, kRoles);
    Json* role = findById(roles, request.param(QStringLiteral("roleId")));
    if (!role) return HttpResponse::message(404, QStringLiteral("Not found."));
    if (role->value("is_system", false) == true) {
      return HttpResponse::message(403, QStringLiteral("System roles cannot be changed."));
    }
    if (callerRoleId(backend.data(), scope, request.userId) == request.param(QStringLiteral("roleId"))) {
      return HttpResponse::message(403, QStringLiteral("You cannot change the role you hold."));
    }
    if (auto refusal = refuseWiderRole(backend.data(), scope, request.userId, *role,
                                       QStringLiteral("You cannot change a role whose access is wider than yours."))) {
      return *refusal;
    }
    Json changed = *role;
    if (auto failure = readRoleBody(request.json.value_or(Json::object()), false, changed)) return *failure;
    const BranchGrant caller = *callerGrant(backend.data(), scope, request.userId);
    if (auto refusal = refuseReservedRole(caller, changed)) return *refusal;
    if (!holdsAll(caller, changed["permission_keys"])) return cannotGrant();
    *role = changed;
    return HttpResponse::json(Json{{"data", roleResource(*role)}});
  });
}

HttpResponse deleteRole(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.roles", [&](const Scope& scope) {
    DataStore& data = backend.data();
    Json& roles = data.records(scope.companyId, scope.branchId, kRoles);
    const QString roleId = request.param(QStringLiteral("roleId"));
    const Json* role = findById(roles, roleId);
    if (!role) return HttpResponse::message(404, QStringLiteral("Not found."));
    if (role->value("is_system", false) == true) {
      return HttpResponse::message(403, QStringLiteral("System roles cannot be deleted."));
    }
    if (callerRoleId(data, scope, request.userId) == roleId) {
      return HttpResponse::message(403, QStringLiteral("You cannot change the role you hold."));
    }
    if (auto refusal = refuseWiderRole(data, scope, request.userId, *role,
                                       QStringLiteral("You cannot delete a role whose access is wider than yours."))) {
      return *refusal;
    }
    for (const Json& branchUser : data.records(scope.companyId, scope.branchId, kBranchUsers)) {
      const Json authorization = branchUser.value("authorization", Json::object());
      if (authorization.value("mode", "") == "role" &&
          DataStore::idText(authorization.value("role_id", Json())) == roleId) {
        return HttpResponse::message(409, QStringLiteral("The role is assigned to users."));
      }
    }
    roles.erase(std::remove_if(roles.begin(), roles.end(),
                               [&](const Json& r) { return DataStore::idText(r.value("id", Json())) == roleId; }),
                roles.end());
    return HttpResponse::empty(204);
  });
}

// --- branch users ---

Json personResource(const BackendUser& user) {
  Json attributes = Json::object();
  attributes["name"] = user.record.value("name", "");
  attributes["email"] = user.email.toStdString();
  if (user.record.contains("phone")) attributes["phone"] = user.record["phone"];
  return Json{{"id", user.record.value("id", Json())}, {"type", "users"}, {"attributes", attributes}};
}

Json branchUserResource(DataStore& data, const Scope& scope, const Json& branchUser) {
  Json authorization = Json::object();
  const Json stored = branchUser.value("authorization", Json::object());
  if (stored.value("mode", "") == "role") {
    authorization["mode"] = "role";
    const Json& roles = data.records(scope.companyId, scope.branchId, kRoles);
    Json role = Json{{"id", stored.value("role_id", Json())}};
    for (const Json& candidate : roles) {
      if (candidate.value("id", Json()) == role["id"]) role["name"] = candidate.value("name", "");
    }
    authorization["role"] = role;
  } else {
    authorization["mode"] = "direct";
    authorization["permission_keys"] = stored.value("permission_keys", Json::array());
  }
  Json attributes = Json{{"active", branchUser.value("active", true)}, {"authorization", authorization}};
  Json resource = Json{{"id", branchUser.value("id", Json())}, {"type", "branch_users"}, {"attributes", attributes}};
  resource["relationships"] =
      Json{{"user", Json{{"data", Json{{"type", "users"}, {"id", branchUser.value("user_id", Json())}}}}}};
  return resource;
}

Json includedPeople(DataStore& data, const Json& branchUsers) {
  Json included = Json::array();
  for (const Json& branchUser : branchUsers) {
    if (const BackendUser* person = data.userById(DataStore::idText(branchUser.value("user_id", Json())))) {
      included.push_back(personResource(*person));
    }
  }
  return included;
}

HttpResponse oneBranchUser(DataStore& data, const Scope& scope, const Json& branchUser, int status = 200) {
  return HttpResponse::json(status, Json{{"data", branchUserResource(data, scope, branchUser)},
                                         {"included", includedPeople(data, Json::array({branchUser}))}});
}

// The stored form of an authorization body; a response when it does not do.
std::optional<HttpResponse> readAuthorization(DataStore& data, const Scope& scope, const Json& body, Json& out) {
  const Json authorization = body.value("authorization", Json());
  if (!authorization.is_object()) return invalid("authorization", "The authorization field is required.");
  const std::string mode = authorization.value("mode", "");
  if (mode == "role") {
    const QString roleId = DataStore::idText(authorization.value("role_id", Json()));
    if (!findById(data.records(scope.companyId, scope.branchId, kRoles), roleId)) {
      return invalid("authorization.role_id", "The selected role is invalid.");
    }
    out = Json{{"mode", "role"}, {"role_id", authorization["role_id"]}};
    return std::nullopt;
  }
  if (mode == "direct") {
    const Json keys = authorization.value("permission_keys", Json::array());
    if (!keys.is_array()) return invalid("authorization.permission_keys", "The permission keys must be a list.");
    for (const Json& key : keys) {
      if (!key.is_string() || !isCatalogKey(key.get<std::string>())) {
        return invalid("authorization.permission_keys", "The permission keys must name grantable permissions.");
      }
    }
    out = Json{{"mode", "direct"}, {"permission_keys", keys}};
    return std::nullopt;
  }
  return invalid("authorization.mode", "The selected mode is invalid.");
}

// Whether the caller may hand out the stored authorization: its keys, or its role's keys and allow-all flag;
// a response when he may not. A reserved role name and an empty key list are given by an allow-all caller only.
std::optional<HttpResponse> refuseGrant(DataStore& data, const Scope& scope, const QString& callerId,
                                        const Json& authorization) {
  const std::optional<BranchGrant> caller = callerGrant(data, scope, callerId);
  if (!caller) return cannotGrant();
  if (caller->allowAll) return std::nullopt;
  const BranchGrant granted =
      grantOf(data.records(scope.companyId, scope.branchId, kRoles), Json{{"authorization", authorization}});
  if (granted.role) {
    if (isReservedRoleName(nameOf(*granted.role)) || (!granted.allowAll && isEmptyKeyList(granted.keys))) {
      return HttpResponse::message(403, QStringLiteral("Only a user with full access can assign the role \"%1\".")
                                            .arg(nameOf(*granted.role).trimmed()));
    }
  } else if (isEmptyKeyList(granted.keys)) {
    return HttpResponse::message(403,
                                 QStringLiteral("Only a user with full access can give access without permissions."));
  }
  if (granted.allowAll || !holdsAll(*caller, granted.keys)) return cannotGrant();
  return std::nullopt;
}

// 403 when the target branch user's access is wider than the caller's: he allows everything or the program
// reads him so (no keys at all, a role of a reserved name), or he holds a key the caller lacks.
std::optional<HttpResponse> refuseWiderTarget(DataStore& data, const Scope& scope, const QString& callerId,
                                              const Json& target, const QString& message) {
  const std::optional<BranchGrant> caller = callerGrant(data, scope, callerId);
  const BranchGrant targetGrant = grantOf(data.records(scope.companyId, scope.branchId, kRoles), target);
  if (!caller || targetGrant.isWiderThan(*caller)) return HttpResponse::message(403, message);
  return std::nullopt;
}

QString textOf(const Json& body, const char* key) {
  const Json& value = body.value(key, Json());
  return value.is_string() ? QString::fromStdString(value.get<std::string>()).trimmed() : QString();
}

HttpResponse listUsers(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.users", [&](const Scope& scope) {
    DataStore& data = backend.data();
    const int perPage = std::max(1, request.queryValue(QStringLiteral("per_page")).value_or(QStringLiteral("15")).toInt());
    Json page = Json::array();
    for (const Json& branchUser : data.records(scope.companyId, scope.branchId, kBranchUsers)) {
      if (static_cast<int>(page.size()) >= perPage) break;
      page.push_back(branchUser);
    }
    Json list = Json::array();
    for (const Json& branchUser : page) list.push_back(branchUserResource(data, scope, branchUser));
    return HttpResponse::json(Json{{"data", list}, {"included", includedPeople(data, page)}});
  });
}

HttpResponse getUser(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.users", [&](const Scope& scope) {
    DataStore& data = backend.data();
    Json& branchUsers = data.records(scope.companyId, scope.branchId, kBranchUsers);
    const Json* branchUser = findById(branchUsers, request.param(QStringLiteral("branchUserId")));
    if (!branchUser) return HttpResponse::message(404, QStringLiteral("Not found."));
    return oneBranchUser(data, scope, *branchUser);
  });
}

HttpResponse createUser(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.users", [&](const Scope& scope) {
    DataStore& data = backend.data();
    const Json body = request.json.value_or(Json::object());
    const QString email = textOf(body, "email");
    if (email.isEmpty()) return invalid("email", "The email field is required.");
    Json authorization;
    if (auto failure = readAuthorization(data, scope, body, authorization)) return *failure;
    if (auto refusal = refuseGrant(data, scope, request.userId, authorization)) return *refusal;

    const BackendUser* person = data.userByEmail(email);
    if (person && !data.belongsTo(person->id, scope.companyId)) {
      return invalid("email", "The user belongs to another company.");
    }
    if (!person) {
      const QString password = textOf(body, "password");
      if (password.isEmpty()) return invalid("password", "The password field is required for a new user.");
      long long id = 1;
      while (data.userById(QString::number(id))) ++id;
      Json record = Json{{"id", id}, {"email", email.toStdString()}, {"company_ids", Json::array({scope.companyId.toStdString()})}};
      if (const QString name = textOf(body, "name"); !name.isEmpty()) record["name"] = name.toStdString();
      if (const QString phone = textOf(body, "phone"); !phone.isEmpty()) record["phone"] = phone.toStdString();
      person = &data.addUser(record, password);
    }
    Json& branchUsers = data.records(scope.companyId, scope.branchId, kBranchUsers);
    if (branchUserOf(branchUsers, person->id)) return invalid("email", "The user already has access to this branch.");
    Json branchUser = Json{{"id", nextId(branchUsers)}, {"user_id", person->record.value("id", Json())},
                           {"active", true}, {"authorization", authorization}};
    branchUsers.push_back(branchUser);
    return oneBranchUser(data, scope, branchUser, 201);
  });
}

HttpResponse updateUser(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.users", [&](const Scope& scope) {
    DataStore& data = backend.data();
    Json& branchUsers = data.records(scope.companyId, scope.branchId, kBranchUsers);
    Json* branchUser = findById(branchUsers, request.param(QStringLiteral("branchUserId")));
    if (!branchUser) return HttpResponse::message(404, QStringLiteral("Not found."));
    if (DataStore::idText(branchUser->value("user_id", Json())) == request.userId) {
      return HttpResponse::message(403, QStringLiteral("You cannot change your own access."));
    }
    if (auto refusal = refuseWiderTarget(data, scope, request.userId, *branchUser,
                                         QStringLiteral("You cannot change a user whose access is wider than yours."))) {
      return *refusal;
    }
    Json authorization;
    if (auto failure = readAuthorization(data, scope, request.json.value_or(Json::object()), authorization)) {
      return *failure;
    }
    if (auto refusal = refuseGrant(data, scope, request.userId, authorization)) return *refusal;
    (*branchUser)["authorization"] = authorization;
    return oneBranchUser(data, scope, *branchUser);
  });
}

HttpResponse revokeUser(LocalBackend& backend, const HttpRequest& request) {
  return withRight(backend, request, "manage.users", [&](const Scope& scope) {
    Json& branchUsers = backend.data().records(scope.companyId, scope.branchId, kBranchUsers);
    const QString id = request.param(QStringLiteral("branchUserId"));
    const Json* branchUser = findById(branchUsers, id);
    if (!branchUser) return HttpResponse::message(404, QStringLiteral("Not found."));
    if (DataStore::idText(branchUser->value("user_id", Json())) == request.userId) {
      return invalid("user", "You cannot revoke your own access.");
    }
    if (auto refusal = refuseWiderTarget(backend.data(), scope, request.userId, *branchUser,
                                         QStringLiteral("You cannot revoke a user whose access is wider than yours."))) {
      return *refusal;
    }
    branchUsers.erase(std::remove_if(branchUsers.begin(), branchUsers.end(),
                                     [&](const Json& r) { return DataStore::idText(r.value("id", Json())) == id; }),
                      branchUsers.end());
    return HttpResponse::empty(204);
  });
}

// --- the caller's own access and the catalogue ---

HttpResponse access(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  DataStore& data = backend.data();
  Json& branchUsers = data.records(scope.companyId, scope.branchId, kBranchUsers);
  const Json* branchUser = branchUserOf(branchUsers, request.userId);
  if (!branchUser || branchUser->value("active", true) == false) {
    return HttpResponse::message(403, QStringLiteral("You do not have access to this branch."));
  }
  const BranchGrant grant = grantOf(data.records(scope.companyId, scope.branchId, kRoles), *branchUser);
  Json answer = Json{{"id", branchUser->value("id", Json())}, {"user_id", branchUser->value("user_id", Json())}};
  if (grant.role) answer["role"] = Json{{"id", grant.role->value("id", Json())}, {"name", grant.role->value("name", "")}};
  answer["permissions"] = grant.keys;
  answer["allow_all"] = grant.allowAll;
  return HttpResponse::json(Json{{"data", answer}});
}

HttpResponse permissions(LocalBackend& backend, const HttpRequest& request) {
  const Scope scope = scopeOf(request);
  if (!callerGrant(backend.data(), scope, request.userId)) return forbidden();
  return HttpResponse::json(Json{{"data", kCatalog}});
}

}  // namespace

void registerAccessRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  const auto add = [&](const char* method, const char* path, HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    router.add(method, ops::branchPattern(path), Access::Protected,
               [&backend, handler](const HttpRequest& request) { return handler(backend, request); });
  };
  add("GET", "/access", access);
  add("GET", "/permissions", permissions);
  add("GET", "/roles", listRoles);
  add("POST", "/roles", createRole);
  add("GET", "/roles/{roleId}", getRole);
  add("PATCH", "/roles/{roleId}", updateRole);
  add("DELETE", "/roles/{roleId}", deleteRole);
  add("GET", "/users", listUsers);
  add("POST", "/users", createUser);
  add("GET", "/users/{branchUserId}", getUser);
  add("PATCH", "/users/{branchUserId}", updateUser);
  add("DELETE", "/users/{branchUserId}", revokeUser);
}

}  // namespace orvo::backend
