#include "core/models/desktop_update_info.h"

#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

// The manifest's own truth table: the boolean true, a number equal to 1, or a value whose text form is
// "true" in any case. (The text "1" is not mandatory.)
bool readMandatory(const Json& json) {
  const Json& value = firstPresentValue(json, "mandatory");
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() == 1;
  if (value.is_null()) return false;
  return jsonTextForm(value).compare(u"true", Qt::CaseInsensitive) == 0;
}

}  // namespace

DesktopUpdateInfo DesktopUpdateInfo::fromJson(const Json& json) {
  DesktopUpdateInfo info;
  info.version = readTrimmedText(json, "version");
  if (const auto minVersion = readOptionalText(json, "min_version")) info.minVersion = minVersion->trimmed();
  info.downloadUrl = readTrimmedText(json, "download_url");
  info.sha256 = readTrimmedText(json, "sha256").toLower();
  info.mandatory = readMandatory(json);
  return info;
}

}  // namespace orvo
