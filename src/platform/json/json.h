#pragma once

#include <nlohmann/json.hpp>

#include "platform/json/ordered_members.h"

namespace orvo {

// The one JSON type of the program. Objects keep their members in the order they arrived, and integers
// stay apart from floating numbers, which the record readers rely on. Read outside text through
// readJson (json_text.h), which refuses input nested too deep to handle.
using Json = nlohmann::basic_json<OrderedMembers>;

}  // namespace orvo

// The class's own members are compiled once, in json_text.cpp, instead of in every unit that uses Json.
extern template class nlohmann::basic_json<orvo::OrderedMembers>;
