#pragma once

#include <nlohmann/json.hpp>

namespace orvo {

// The one JSON type of the program. The ordered variant keeps members in the order the back end
// sent them and keeps integers apart from floating numbers, which the record readers rely on.
using Json = nlohmann::ordered_json;

}  // namespace orvo
