/*
 * Writes the body for saving a role; the keys keep their order, and no keys give an empty array.
 */
#include "core/models/branch_role_payload.h"

namespace orvo {

Json BranchRolePayload::toJson() const {
  Json keys = Json::array();
  for (const QString& key : permissionKeys) keys.push_back(key.toStdString());
  Json json = Json::object();
  json["name"] = name.trimmed().toStdString();
  json["permission_keys"] = std::move(keys);
  return json;
}

}  // namespace orvo
