#pragma once

#include <QtGlobal>

#include <optional>

#include "core/utils/json.h"
#include "core/utils/json_readers.h"

namespace orvo {

// Number readers. Each takes a value (null counts as absent) or an object and its keys (the first
// present member is read). Texts are trimmed before they are parsed; nothing else is coerced.

// The text form parsed as a whole number: 5 and "5" give 5; 5.0 (text form "5.0"), "5.5", "abc",
// "0x10", true and absent give nothing. Use it for ids and counts read "from the text form".
std::optional<qint64> wholeNumberOf(const Json& value);
std::optional<qint64> wholeNumberOf(const Json& object, JsonKeys keys);

// An integer number as it is; a floating number's integer part (toward zero; nothing when it is
// not finite or beyond the 64-bit range); a text parsed as a whole number; nothing otherwise.
std::optional<qint64> integerOf(const Json& value);
std::optional<qint64> integerOf(const Json& object, JsonKeys keys);

// A number as a double; a text parsed as a number (parseNumber: "1e3", ".5", "NaN" and "Infinity"
// included, so check finiteness where it matters); nothing otherwise.
std::optional<double> numberOf(const Json& value);
std::optional<double> numberOf(const Json& object, JsonKeys keys);

}  // namespace orvo
