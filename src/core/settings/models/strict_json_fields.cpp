/*
 * Looks up one member of a settings object and converts it to a C++ value. Each reader goes
 * through presentMember, which folds missing and null into nullptr for the fallback, then checks
 * the JSON type and reports a mismatch through wrongType, which always throws.
 */
#include "core/settings/models/strict_json_fields.h"

#include <limits>
#include <string>

#include "core/models/record_format_error.h"

namespace orvo::settings_json {

// The pointer refers into `object` itself, so it is valid only while that document lives and the
// member is not removed or replaced.
const Json* presentMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// The message carries the member's key alone, not its path, so a bad "marginTop" does not tell
// which print job held it.
void wrongType(std::string_view key, std::string_view expected) {
  throw RecordFormatError("settings member \"" + std::string(key) + "\" is not " + std::string(expected));
}

QString text(const Json& object, std::string_view key, const QString& fallback) {
  const Json* value = presentMember(object, key);
  if (!value) return fallback;
  if (!value->is_string()) wrongType(key, "a text");
  return QString::fromStdString(value->get<std::string>());
}

bool flag(const Json& object, std::string_view key, bool fallback) {
  const Json* value = presentMember(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) wrongType(key, "a boolean");
  return value->get<bool>();
}

int integer(const Json& object, std::string_view key, int fallback) {
  const Json* value = presentMember(object, key);
  if (!value) return fallback;
  // Unsigned values are compared before any signed conversion: 18446744073709551615 read as a
  // signed 64-bit number would become -1 and pass the range check below.
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) wrongType(key, "an integer in range");
    return static_cast<int>(n);
  }
  // A number stored with a fraction part is refused even when whole, so 2.0 throws while 2 is
  // read.
  if (!value->is_number_integer()) wrongType(key, "an integer");
  const auto n = value->get<std::int64_t>();
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
    wrongType(key, "an integer in range");
  }
  return static_cast<int>(n);
}

double real(const Json& object, std::string_view key, double fallback) {
  const Json* value = presentMember(object, key);
  if (!value) return fallback;
  if (!value->is_number()) wrongType(key, "a number");
  return value->get<double>();
}

// Only the container's own type is checked here; its elements are left to the caller.
const Json* arrayMember(const Json& object, std::string_view key) {
  const Json* value = presentMember(object, key);
  if (value && !value->is_array()) wrongType(key, "a list");
  return value;
}

const Json* objectMember(const Json& object, std::string_view key) {
  const Json* value = presentMember(object, key);
  if (value && !value->is_object()) wrongType(key, "an object");
  return value;
}

}  // namespace orvo::settings_json
