/*
 * Decides a switch from a value's exact text form; null or discarded gives false in
 * isTrueOrTextOne but true in isNotFalseOrTextZero.
 */
#include "core/utils/json_text_flags.h"

#include "core/utils/json_text_form.h"

namespace orvo {

bool isTrueOrTextOne(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_null() || value.is_discarded()) return false;
  return jsonTextForm(value) == u"1";
}

bool isNotFalseOrTextZero(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_null() || value.is_discarded()) return true;
  return jsonTextForm(value) != u"0";
}

}  // namespace orvo
