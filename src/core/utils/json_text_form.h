#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

// The text form of a JSON value, as every record reader takes it:
//   text            the text itself (no quotes)
//   null            "null" (a reader with its own default checks presence first)
//   boolean         "true" / "false"
//   integer         decimal digits, no decimal point ("5", "-3", "18446744073709551615")
//   floating number see numberTextForm ("5.0", "0.1", "1e+21")
//   object          "{a: 1, b: x}" (keys and texts unquoted, nested values the same way)
//   list            "[1, 2]"
// So 5 and 5.0 have different text forms, and an id read from the text form of 5.0 is not 5.
QString jsonTextForm(const Json& value);

// The printed form of a floating number: the shortest digits that read back to the same double;
// whole values keep ".0" ("5.0", "-0.0"); plain notation from 1e-6 up to (not including) 1e21,
// exponent notation outside that range ("1e-7", "1.5e+21"); "NaN", "Infinity", "-Infinity".
QString numberTextForm(double value);

}  // namespace orvo
