#pragma once

#include <nlohmann/json.hpp>

namespace orvo::net {

// Keeps key order and integer-versus-floating numbers as the back end sent them.
using Json = nlohmann::ordered_json;

}  // namespace orvo::net
