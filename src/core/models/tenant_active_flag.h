#pragma once

#include "core/utils/json.h"
#include "core/utils/json_flags.h"
#include "core/utils/json_readers.h"

namespace orvo {

// "is_active" of a company or branch: a JSON boolean as it is, active when missing or null. Any other
// value (the back end sends booleans) is read by the truthy table: 1, "1", "true", "yes" are active;
// 0, "0", "false" and anything unrecognised are not.
inline bool readTenantActiveFlag(const Json& json) {
  const Json& value = firstPresentValue(json, "is_active");
  if (value.is_null()) return true;
  return isTruthyFlag(value);
}

}  // namespace orvo
