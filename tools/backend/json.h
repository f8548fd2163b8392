#pragma once

#include <nlohmann/json.hpp>

namespace orvo::backend {

// Keeps key order and integer-versus-floating, so the request log shows exactly what a client sent.
using Json = nlohmann::ordered_json;

}  // namespace orvo::backend
