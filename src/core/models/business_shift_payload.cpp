/*
 * Writes the shift editor's input as a request body without trimming or parsing it; an empty day
 * list goes out as an empty array.
 */
#include "core/models/business_shift_payload.h"

#include "core/models/json_writers.h"

namespace orvo {

Json BusinessShiftPayload::toJson() const {
  Json days = Json::array();
  for (const QString& day : applicableDays) days.push_back(jsonText(day));
  Json j = Json::object();
  j["name"] = jsonText(name);
  j["start_time"] = jsonText(startTime);
  j["end_time"] = jsonText(endTime);
  j["applicable_days"] = std::move(days);
  return j;
}

}  // namespace orvo
