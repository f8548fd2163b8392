/*
 * Converts a void reason to and from its stored JSON, throwing when the record is not an object.
 */
#include "core/models/void_reason.h"

#include "core/models/record_format_error.h"
#include "core/models/stored_record_values.h"

namespace orvo {

VoidReason VoidReason::fromJson(const Json& json, const Clock& clock) {
  if (!json.is_object()) throw RecordFormatError("a void reason must be an object");
  VoidReason reason;
  // An absent or null id becomes the text "null", so several such records share one id.
  reason.id = stored::text(json, "id", QStringLiteral("null"));
  reason.name = stored::text(json, "name", QStringLiteral("null"));
  // Local time here makes isoText() write the fallback without a "Z".
  reason.createdAt = stored::dateTime(json, "createdAt").value_or(clock.now().toLocalTime());
  return reason;
}

Json VoidReason::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["name"] = name.toStdString();
  json["createdAt"] = stored::isoText(createdAt).toStdString();
  return json;
}

}  // namespace orvo
