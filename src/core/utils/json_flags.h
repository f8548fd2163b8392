#pragma once

#include <optional>

#include "core/utils/json.h"
#include "core/utils/json_readers.h"

namespace orvo {

// The back end spells switches in several ways, and records read them by different truth tables.
// Each table has its own name; a record picks the one its rule describes. Null counts as absent.

// One/zero flag: the boolean true, a number equal to 1 or the text "1" give true; the boolean false,
// a number equal to 0 or the text "0" give false; anything else (absent, "true", "yes", 2) gives
// nothing, so the caller applies its own default: oneZeroFlag(v).value_or(true).
std::optional<bool> oneZeroFlag(const Json& value);
std::optional<bool> oneZeroFlag(const Json& object, JsonKeys keys);

// True-or-one: the boolean true, a value whose text form is "1", or whose text form in lower case is
// "true" (1, "1", "TRUE", true); everything else is false (1.0, " true", "yes", absent included).
bool isTrueOrOne(const Json& value);
bool isTrueOrOne(const Json& object, JsonKeys keys);

// Truthy flag, the widest table: the boolean true and every non-zero number are true, the boolean
// false and zero are false; any other value is true when its text form, trimmed and in lower case,
// is "1", "true", "yes", "on" or "enabled"; absent is false.
bool isTruthyFlag(const Json& value);
bool isTruthyFlag(const Json& object, JsonKeys keys);

}  // namespace orvo
