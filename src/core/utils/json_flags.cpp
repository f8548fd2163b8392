/*
 * Reads a JSON value as a switch by three truth tables that differ in what they accept. The
 * overloads with keys hand the first present member to the single-value form, or a null when there
 * is none, so absence follows each table's own rule for null.
 */
#include "core/utils/json_flags.h"

#include "core/utils/json_text_form.h"

namespace orvo {

std::optional<bool> oneZeroFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) {
    // Compared as a double, 1 and 1.0 both give true; isTrueOrOne goes by the text form and
    // refuses 1.0.
    const double d = value.get<double>();
    if (d == 1) return true;
    if (d == 0) return false;
    return std::nullopt;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "1") return true;
    if (text == "0") return false;
  }
  return std::nullopt;
}

bool isTrueOrOne(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_null()) return false;
  const QString text = jsonTextForm(value);
  return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
}

bool isTruthyFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Numbers are settled before the word list, so 2 and 0.5 are true although neither is listed.
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_null()) return false;
  const QString text = jsonTextForm(value).trimmed().toLower();
  return text == u"1" || text == u"true" || text == u"yes" || text == u"on" || text == u"enabled";
}

std::optional<bool> oneZeroFlag(const Json& object, JsonKeys keys) {
  return oneZeroFlag(firstPresentValue(object, keys));
}

bool isTrueOrOne(const Json& object, JsonKeys keys) { return isTrueOrOne(firstPresentValue(object, keys)); }

bool isTruthyFlag(const Json& object, JsonKeys keys) { return isTruthyFlag(firstPresentValue(object, keys)); }

}  // namespace orvo
