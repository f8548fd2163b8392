/*
 * Builds one loaded UserAccess from a body whose access data may sit in several places at once.
 * candidateRecords() gathers those places as flat records in a fixed order. parse() then joins the
 * permission keys of all of them, lets any one of them switch allowAll on, and takes role id and
 * role name from the first record that has each. The order in candidateRecords() therefore decides
 * which role wins.
 */
#include "core/auth/user_access_parser.h"

#include <QSet>

#include <string_view>
#include <vector>

#include "core/auth/access_rules.h"
#include "core/auth/permission_keys_parser.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

const Json& accessMember(const Json& object, std::string_view key) { return firstPresentValue(object, key); }

// The records that may carry the access, flat, each once (by the text of its entries).
std::vector<Json> candidateRecords(const Json& body) {
  // Pointers to the objects found, not copies; body outlives them, and each is read once more
  // below to make its flat form.
  std::vector<const Json*> found;
  const auto consider = [&found](const Json& value) {
    if (value.is_object()) found.push_back(&value);
  };
  consider(body);
  const Json& data = accessMember(body, "data");
  consider(data);
  consider(accessMember(body, "access"));
  if (data.is_object()) {
    consider(accessMember(data, "access"));
    consider(accessMember(data, "authorization"));
  }
  consider(accessMember(body, "authorization"));

  std::vector<Json> candidates;
  QSet<QString> signatures;
  for (const Json* record : found) {
    Json flat = ApiJson::flattenRecord(*record);
    QStringList entries;
    for (const auto& [key, value] : flat.items()) entries << QString::fromStdString(key) + u':' + jsonTextForm(value);
    const QString signature = entries.join(u'|');
    if (signatures.contains(signature)) continue;
    signatures.insert(signature);
    candidates.push_back(std::move(flat));
  }
  return candidates;
}

// The keys a value lists; an object entry is named by its "key", "permission_key" or "id".
QStringList collectFromDynamic(const Json& value) {
  // Leaves out "slug", which the parser's own default list accepts.
  return PermissionKeysParser::collectFromDynamic(value, {"key", "permission_key", "id"});
}

QStringList extractPermissionKeys(const Json& record) {
  QStringList texts;
  for (const char* name : {"permission_keys", "permissionKeys", "permissions", "granted_permissions",
                           "grantedPermissions"}) {
    texts << collectFromDynamic(accessMember(record, name));
  }
  const Json& authorization = accessMember(record, "authorization");
  if (authorization.is_object()) {
    for (const char* name : {"permission_keys", "permissionKeys", "permissions"}) {
      texts << collectFromDynamic(accessMember(authorization, name));
    }
    // The keys of a role nested in "authorization" join the user's own keys and do not replace
    // them.
    const Json& role = accessMember(authorization, "role");
    if (role.is_object()) {
      for (const char* name : {"permission_keys", "permissionKeys", "permissions"}) {
        texts << collectFromDynamic(accessMember(role, name));
      }
    }
  }
  return PermissionKeysParser::normalizeSet(texts);
}

bool readAllowAll(const Json& record) {
  for (const char* name : {"allow_all", "allowAll", "is_admin", "isAdmin", "unrestricted"}) {
    // Only a JSON true counts: the number 1 and the text "true" do not compare equal to it.
    if (accessMember(record, name) == Json(true)) return true;
  }
  return readText(record, "access_level").trimmed().toLower() == u"admin";
}

struct RoleRef {
  std::optional<QString> id;
  std::optional<QString> name;
};

// Turns an empty text into an absent value, so that parse() goes on looking in the next record; an
// empty but present text would end the search.
std::optional<QString> nonEmpty(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

RoleRef readRole(const Json& record) {
  const Json& role = accessMember(record, "role");
  // A role object settles the matter for this record: the flat fields below are not asked, even
  // when the object lacks an id or a name.
  if (role.is_object()) {
    return {nonEmpty(readTrimmedText(role, "id")), nonEmpty(readTrimmedText(role, {"name", "title"}))};
  }
  return {nonEmpty(readTrimmedText(record, {"role_id", "roleId"})),
          nonEmpty(readTrimmedText(record, {"role_name", "roleName", "type", "user_type"}))};
}

}  // namespace

UserAccess UserAccessParser::parse(const Json& body) {
  QStringList texts;
  bool allowAll = false;
  RoleRef role;
  for (const Json& candidate : candidateRecords(body)) {
    texts << extractPermissionKeys(candidate);
    if (!allowAll) allowAll = readAllowAll(candidate);
    const RoleRef found = readRole(candidate);
    // Name and id are filled separately and may come from different records: a first one with only
    // role_id 4 and a second with role_name "Cashier" give both.
    if (!role.name) role.name = found.name;
    if (!role.id) role.id = found.id;
  }

  UserAccess access;
  // Each record's keys are already distinct; this pass drops the repeats between records.
  access.permissionKeys = PermissionKeysParser::normalizeSet(texts);
  access.roleId = role.id;
  access.roleName = role.name;
  access.loaded = true;
  // A reserved role name sets allowAll even beside a list of keys. A role "Cashier" without keys
  // leaves it false, yet isUnrestrictedAccess() still says yes because the key list is empty; the
  // difference shows in the text of describeUserAccess().
  access.allowAll = allowAll || isUnrestrictedRoleName(role.name) ||
                    (access.permissionKeys.isEmpty() && !role.id && !role.name);
  return access;
}

}  // namespace orvo
