/*
 * Turns a user object of the back end into an AuthUser and writes one back out. Reading looks for
 * role, company and branch in two places: flat members beside the user and nested objects. Writing
 * emits the flat ids again and adds a nested company or branch only to carry its name, so the
 * written form can go through the same reader. The two directions share no state, only member
 * names, which have to stay in step.
 */
#include "core/models/auth_user.h"

#include "core/models/json_writers.h"
#include "core/utils/json_readers.h"

namespace orvo {
namespace {

// The first present of: `idKey` beside the user, the nested object's "id", `fallbackKey`.
std::optional<QString> readScopedId(const Json& json, const char* idKey, const Json& nested,
                                    const char* fallbackKey) {
  // The flat id wins: with "company_id" 7 beside a company object whose id is 9, the result is
  // "7".
  if (auto id = readOptionalText(json, idKey)) return id;
  if (auto id = readOptionalText(nested, "id")) return id;
  return readOptionalText(json, fallbackKey);
}

}  // namespace

AuthUser AuthUser::fromJson(const Json& json) {
  const Json& role = firstPresentObjectValue(json, "role");
  const Json& company = firstPresentObjectValue(json, "company");
  const Json& branch = firstPresentObjectValue(json, "branch");

  AuthUser user;
  user.id = readText(json, "id");
  user.name = readText(json, "name");
  user.email = readText(json, "email");
  user.username = readOptionalText(json, "username");
  user.phone = readOptionalText(json, "phone");
  user.avatar = readOptionalText(json, "avatar");
  user.status = readOptionalText(json, "status");
  user.roleId = readOptionalText(json, "role_id");
  // The role has no "current_" fallback as company and branch do; the nested id is the last
  // source.
  if (!user.roleId) user.roleId = readOptionalText(role, "id");
  // A role object names the role on its own; the flat members count only without one.
  user.roleName = role.is_object() ? readOptionalText(role, "name")
                                   : readOptionalText(json, {"role_name", "type", "user_type"});
  user.companyId = readScopedId(json, "company_id", company, "current_company_id");
  user.branchId = readScopedId(json, "branch_id", branch, "current_branch_id");
  user.companyName = readOptionalText(company, "name");
  user.branchName = readOptionalText(branch, "name");
  return user;
}

Json AuthUser::toJson() const {
  Json json = Json::object();
  json["id"] = jsonText(id);
  json["name"] = jsonText(name);
  json["email"] = jsonText(email);
  json["username"] = jsonOptionalText(username);
  json["phone"] = jsonOptionalText(phone);
  json["avatar"] = jsonOptionalText(avatar);
  json["status"] = jsonOptionalText(status);
  json["role_id"] = jsonOptionalText(roleId);
  // Written flat and without a role object, because fromJson ignores "role_name" when a role
  // object is there.
  json["role_name"] = jsonOptionalText(roleName);
  json["company_id"] = jsonOptionalText(companyId);
  json["branch_id"] = jsonOptionalText(branchId);
  // fromJson takes the company name from this object alone, so a name needs it. Without a name the
  // object is left out and "company_id" still carries the id.
  if (companyName) json["company"] = Json{{"id", jsonOptionalText(companyId)}, {"name", jsonText(*companyName)}};
  if (branchName) json["branch"] = Json{{"id", jsonOptionalText(branchId)}, {"name", jsonText(*branchName)}};
  return json;
}

}  // namespace orvo
