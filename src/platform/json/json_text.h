#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json/json.h"

namespace orvo {

// How deep objects and lists may nest in JSON read from outside (answers, preference and secret files).
// Real documents stay far below it; deeper input is refused as malformed, so nothing that walks a value
// later (copies, comparisons, writing it out) can run out of stack.
inline constexpr int kJsonMaxDepth = 64;

// The binary subtype under which readJson keeps a wide integer's digits (see JsonReadOptions).
inline constexpr std::uint8_t kWideIntegerSubtype = 0x57;

struct JsonReadOptions {
  int maxDepth = kJsonMaxDepth;
  // Integer literals beyond 64 bits are kept as their digits (a binary value of kWideIntegerSubtype)
  // instead of turning into doubles, so that writeJson gives them back unchanged.
  bool keepWideIntegers = false;
};

// The value `text` holds; a discarded value (is_discarded()) when it is not one JSON value or nests
// deeper than options.maxDepth. Never throws.
Json readJson(std::string_view text, const JsonReadOptions& options = {});

// `value` as JSON text, indented by `indent` spaces per level (compact when negative), with wide
// integers kept by readJson written as their digits. Throws nlohmann::json::exception for a text that
// is not valid UTF-8.
std::string writeJson(const Json& value, int indent = -1);

}  // namespace orvo
