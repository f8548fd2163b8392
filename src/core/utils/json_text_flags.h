#pragma once

#include "core/utils/json.h"

namespace orvo {

// Two more truth tables, decided by the exact text form (json_text_form.h) rather than by the
// number: 1 and "1" count, but 1.0 (text form "1.0") and the text "true" do not.

// True for the boolean true or a value whose text form is exactly "1"; false otherwise (absent too).
bool isTrueOrTextOne(const Json& value);
// False for the boolean false or a value whose text form is exactly "0"; true otherwise (absent too).
bool isNotFalseOrTextZero(const Json& value);

}  // namespace orvo
