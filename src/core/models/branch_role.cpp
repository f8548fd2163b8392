/*
 * Builds a role from a plain or JSON:API record. Id, name and system flag come from the flattened
 * copy, while the key extraction also receives the original record as a further source.
 */
#include "core/models/branch_role.h"

#include "core/auth/permission_keys_parser.h"
#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"

namespace orvo {

BranchRole BranchRole::fromApi(const Json& record) {
  const Json flat = ApiJson::flattenRecord(record);
  BranchRole role;
  role.permissionKeys = PermissionKeysParser::extractKeys(flat, {record});
  role.id = readTrimmedText(flat, "id");
  role.name = readTrimmedText(flat, {"name", "title"});
  // Strict on type: a JSON true counts, the text "true" does not.
  const auto isTrue = [&flat](const char* name) { return firstPresentValue(flat, name) == Json(true); };
  const auto isNumberOne = [&flat](const char* name) {
    const Json& value = firstPresentValue(flat, name);
    return value.is_number() && value.get<double>() == 1.0;
  };
  // The number 1 counts for "is_system" and "isSystem", whereas "system" has to be a boolean.
  role.isSystem = isTrue("is_system") || isTrue("isSystem") || isTrue("system") || isNumberOne("is_system") ||
                  isNumberOne("isSystem");
  return role;
}

}  // namespace orvo
