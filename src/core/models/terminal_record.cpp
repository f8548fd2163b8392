/*
 * Reads and writes the device's terminal record, giving defaults for unusable input instead of an
 * error.
 */
#include "core/models/terminal_record.h"

#include "core/models/json_writers.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {

TerminalRecord TerminalRecord::fromJson(const Json& json) {
  TerminalRecord record;
  if (!json.is_object()) return record;
  record.id = wholeNumberOf(json, "id").value_or(0);
  record.name = readOptionalText(json, "name");
  record.deviceId = readOptionalText(json, "device_id");
  return record;
}

Json TerminalRecord::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  // Unset fields are left out rather than written as empty text, so they come back unset.
  if (name) j["name"] = jsonText(*name);
  if (deviceId) j["device_id"] = jsonText(*deviceId);
  return j;
}

}  // namespace orvo
