/*
 * Builds the JSON sent for a waiter: the name goes out even when blank, while a blank optional
 * text leaves its key out.
 */
#include "core/models/waiter_payload.h"

#include "core/models/json_writers.h"

namespace orvo {

Json WaiterPayload::toJson() const {
  Json j = Json::object();
  j["name"] = jsonText(name.trimmed());
  if (!nameAr.trimmed().isEmpty()) j["name_ar"] = jsonText(nameAr.trimmed());
  if (!code.trimmed().isEmpty()) j["code"] = jsonText(code.trimmed());
  j["sort_order"] = sortOrder;
  return j;
}

}  // namespace orvo
