/*
 * Converts a branch user's rights between the back end's object and this type. Reading fills mode,
 * keys and role independently, so a direct user may still carry a role's id and name. Writing
 * follows the mode and emits only the half that belongs to it, so a round trip drops the other
 * half and the role name.
 */
#include "core/models/branch_user_authorization.h"

#include "core/auth/permission_keys_parser.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_parsing.h"

namespace orvo {
BranchUserAuthorization BranchUserAuthorization::fromApi(const Json& record) {
  BranchUserAuthorization authorization;
  if (!record.is_object() || record.empty()) return authorization;
  authorization.mode = readText(record, "mode").trimmed().toLower() == u"role" ? BranchUserAuthMode::role
                                                                                 : BranchUserAuthMode::direct;
  authorization.permissionKeys = PermissionKeysParser::extractKeys(record);
  const Json& role = firstPresentValue(record, "role");
  // A role object settles both fields: if it has no id, the flat "role_id" is not consulted.
  if (role.is_object()) {
    authorization.roleId = readNonBlankText(role, "id");
    authorization.roleName = readNonBlankText(role, "name");
  } else {
    authorization.roleId = readNonBlankText(record, {"role_id", "roleId"});
    authorization.roleName = readNonBlankText(record, {"role_name", "roleName"});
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
  // 0 stands for no usable id: "12" is sent as the number 12, while "-3" leaves the member out.
  const qint64 roleNumber = roleId ? parseWholeNumber(roleId->trimmed()).value_or(0) : 0;
  if (roleNumber > 0) json["role_id"] = roleNumber;
  return json;
}

}  // namespace orvo
