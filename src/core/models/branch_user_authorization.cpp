#include "core/models/branch_user_authorization.h"

#include "core/auth/permission_keys_parser.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

std::optional<QString> nonEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

BranchUserAuthorization BranchUserAuthorization::fromApi(const Json& record) {
  BranchUserAuthorization authorization;
  if (!record.is_object() || record.empty()) return authorization;
  authorization.mode = readText(record, "mode").trimmed().toLower() == u"role" ? BranchUserAuthMode::role
                                                                                 : BranchUserAuthMode::direct;
  authorization.permissionKeys = PermissionKeysParser::extractKeys(record);
  const Json& role = firstPresentValue(record, "role");
  if (role.is_object()) {
    authorization.roleId = nonEmpty(readTrimmedText(role, "id"));
    authorization.roleName = nonEmpty(readTrimmedText(role, "name"));
  } else {
    authorization.roleId = nonEmpty(readTrimmedText(record, {"role_id", "roleId"}));
    authorization.roleName = nonEmpty(readTrimmedText(record, {"role_name", "roleName"}));
  }
  return authorization;
}

Json BranchUserAuthorization::toJson() const {
  Json json = Json::object();
  if (mode == BranchUserAuthMode::direct) {
    json["mode"] = "direct";
    Json keys = Json::array();
    for (const QString& key : permissionKeys) keys.push_back(key.toStdString());
    json["permission_keys"] = std::move(keys);
    return json;
  }
  json["mode"] = "role";
  const qint64 roleNumber = roleId ? parseWholeNumber(roleId->trimmed()).value_or(0) : 0;
  if (roleNumber > 0) json["role_id"] = roleNumber;
  return json;
}

}  // namespace orvo
