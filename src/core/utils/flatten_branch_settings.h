#pragma once

#include "core/utils/json.h"

namespace orvo {

// The branch's generic settings answer as one flat object of setting keys to values, whatever its
// shape: key-value rows ({"key"/"name"/"code"/"setting"/"setting_key": ..., "value"/"val"/"enabled"/
// "setting_value": ...}), nested "settings"/"pos"/"pos_settings" and "data" objects, JSON:API
// "attributes". The first value found for a key wins (the top level before what it nests); nesting
// is followed five levels down. Never throws.
Json flattenBranchSettings(const Json& body);

}  // namespace orvo
