#pragma once

// Readers for the settings records, which accept exactly one JSON type per member: a member that is
// missing or null gives the caller's default; a member of another type throws RecordFormatError, so a
// record is read whole or not at all.
#include <QString>

#include <string_view>

#include "core/utils/json.h"

namespace orvo::settings_json {

// The member's value, or nullptr when it is missing or null (or `object` is not an object).
const Json* presentMember(const Json& object, std::string_view key);

// A JSON string.
QString text(const Json& object, std::string_view key, const QString& fallback);
// A JSON boolean.
bool flag(const Json& object, std::string_view key, bool fallback);
// A JSON integer (no fraction) that fits in an int.
int integer(const Json& object, std::string_view key, int fallback);
// Any JSON number, as a double.
double real(const Json& object, std::string_view key, double fallback);
// A JSON array or object: the member itself, or nullptr when it is missing or null.
const Json* arrayMember(const Json& object, std::string_view key);
const Json* objectMember(const Json& object, std::string_view key);

// Throws RecordFormatError naming the member and the type it should have had.
[[noreturn]] void wrongType(std::string_view key, std::string_view expected);

}  // namespace orvo::settings_json
