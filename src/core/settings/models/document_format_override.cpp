/*
 * Turns one format record into a JSON object and back under the same three keys. A value that is
 * not an object yields three empty texts, because the field readers find no members in it.
 */
#include "core/settings/models/document_format_override.h"

#include "core/models/json_writers.h"
#include "core/settings/models/strict_json_fields.h"

namespace orvo {

DocumentFormatOverride DocumentFormatOverride::fromJson(const Json& json) {
  namespace f = settings_json;
  DocumentFormatOverride o;
  o.id = f::text(json, "id", QString());
  o.documentType = f::text(json, "documentType", QString());
  o.format = f::text(json, "format", QString());
  return o;
}

Json DocumentFormatOverride::toJson() const {
  Json j = Json::object();
  j["id"] = jsonText(id);
  j["documentType"] = jsonText(documentType);
  j["format"] = jsonText(format);
  return j;
}

}  // namespace orvo
