/*
 * Builds one permission entry by flattening the record and trying several member names for each
 * field.
 */
#include "core/models/branch_permission.h"

#include "core/utils/api_json.h"
#include "core/utils/json_readers.h"

namespace orvo {

BranchPermission BranchPermission::fromApi(const Json& record) {
  const Json flat = ApiJson::flattenRecord(record);
  BranchPermission permission;
  permission.key =
      readTrimmedText(flat, {"key", "permission_key", "permissionKey", "permission", "id", "name"});
  // "sales_refund" becomes "sales.refund", while "sales.refund_all" already has a dot and keeps
  // its underscore.
  if (!permission.key.contains(u'.')) permission.key.replace(u'_', u'.');
  // Has to follow the rewriting of the key, which is the fallback label.
  const QString label = readText(flat, {"label", "title", "description", "name"}, permission.key).trimmed();
  if (!label.isEmpty()) permission.label = label;
  permission.group = readNonBlankText(flat, {"group", "category", "section"});
  return permission;
}

}  // namespace orvo
