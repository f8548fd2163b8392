/*
 * Works out what a user may do in a branch and compares such grants. activeGrant finds the user's
 * branch record and hands it to grantOf, which takes the keys from the matching role or from the
 * record itself. The key checks answer for one key or a list, and isWiderThan builds on them.
 */
#include "backend/auth/branch_access.h"

#include <algorithm>

#include "backend/data/data_store.h"
#include "platform/text/look_alike.h"

namespace orvo::backend {

bool BranchGrant::holds(const Json& key) const {
  return allowAll || std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool BranchGrant::holdsAll(const Json& wanted) const {
  if (!wanted.is_array()) return false;
  return std::all_of(wanted.begin(), wanted.end(), [this](const Json& key) { return holds(key); });
}

bool BranchGrant::isWiderThan(const BranchGrant& other) const {
  if (other.allowAll) return false;
  // Against another grant of a and b, a grant of a alone is not wider, while one of a and c is. A
  // grant with no keys counts as wider, because readsAsUnrestricted accepts it.
  return readsAsUnrestricted() || !other.holdsAll(keys);
}

BranchGrant grantOf(const Json& roles, const Json& branchUser) {
  BranchGrant grant;
  const Json authorization = branchUser.value("authorization", Json::object());
  if (authorization.value("mode", "") == "role") {
    const QString roleId = DataStore::idText(authorization.value("role_id", Json()));
    for (const Json& role : roles) {
      if (DataStore::idText(role.value("id", Json())) != roleId) continue;
      grant.role = &role;
      grant.keys = role.value("permission_keys", Json::array());
      grant.allowAll = role.value("allow_all", false) == true;
      break;
    }
  } else {
    grant.keys = authorization.value("permission_keys", Json::array());
  }
  // Keys stay an array even when the data holds another type, so holds can search them as a list.
  if (!grant.keys.is_array()) grant.keys = Json::array();
  return grant;
}

std::optional<BranchGrant> activeGrant(DataStore& data, const QString& companyId, const QString& branchId,
                                       const QString& userId) {
  for (const Json& record : data.records(companyId, branchId, QStringLiteral("branch_users"))) {
    if (DataStore::idText(record.value("user_id", Json())) != userId) continue;
    // The first record for the user decides: an inactive one ends the search, and a missing active
    // field counts as active.
    if (record.value("active", true) == false) return std::nullopt;
    return grantOf(data.records(companyId, branchId, QStringLiteral("roles")), record);
  }
  return std::nullopt;
}

bool BranchGrant::readsAsUnrestricted() const {
  if (allowAll || !keys.is_array() || keys.empty()) return true;
  if (!role) return false;
  const auto name = role->find("name");
  return name != role->end() && name->is_string() && isReservedRoleName(QString::fromStdString(name->get<std::string>()));
}

bool isReservedRoleName(const QString& name) {
  for (const char* word : {"admin", "owner", "superadmin", "super_admin"}) {
    if (readsAs(name, QLatin1String(word))) return true;
  }
  return readsAsContaining(name, QStringLiteral("administrator")) || readsAsContaining(name, QStringLiteral("super admin"));
}

}  // namespace orvo::backend
