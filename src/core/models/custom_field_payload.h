#pragma once

#include <QString>
#include <QStringList>

#include "core/models/custom_field.h"
#include "core/utils/json.h"

namespace orvo {

// The body that creates or updates a custom field.
struct CustomFieldPayload {
  QString name;
  QString nameAr;
  CustomFieldType type = CustomFieldType::text;
  QStringList options;

  // In this order: "name" (trimmed, always), "name_ar" (trimmed, only when not empty), "type" ("select" or
  // "text"), and for a select field only "options" (trimmed, blanks dropped).
  Json toJson() const;

  bool operator==(const CustomFieldPayload&) const = default;
};

}  // namespace orvo
