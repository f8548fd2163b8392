/*
 * Builds the request body for a custom field, trimming the texts while writing and leaving the
 * payload itself unchanged.
 */
#include "core/models/custom_field_payload.h"

namespace orvo {

Json CustomFieldPayload::toJson() const {
  Json json = Json::object();
  json["name"] = name.trimmed().toStdString();
  const QString arabic = nameAr.trimmed();
  if (!arabic.isEmpty()) json["name_ar"] = arabic.toStdString();
  json["type"] = type == CustomFieldType::select ? "select" : "text";
  if (type == CustomFieldType::select) {
    Json list = Json::array();
    for (const QString& option : options) {
      const QString trimmed = option.trimmed();
      if (!trimmed.isEmpty()) list.push_back(trimmed.toStdString());
    }
    // Written even when every option was blank, so a select field then carries an empty list.
    json["options"] = std::move(list);
  }
  return json;
}

}  // namespace orvo
