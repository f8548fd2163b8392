#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// One print template of the branch as the back end lists it.
struct PosTemplate {
  QString id;              // the record's "id", else the attributes' "id"; text form; empty when absent
  QString name;            // "name"
  QString code;            // "code", else "slug"
  QString templateType;    // "template_type", else "type", "kind", "document_type"
  std::optional<int> paperWidth;  // "paper_width", else "paper_size", "width_mm", as a whole number
  QString description;     // "description", else "note"
  bool isActive = true;    // "is_active", else "enabled": true, 1 and "1" / false, 0 and "0"; else true
  bool isDefault = false;  // "is_default", else "default", by the same table; else false
  int sortOrder = 0;       // "sort_order" as a whole number; 0 otherwise

  // A plain record or one whose "attributes" object holds the fields (the record's own "id" first).
  // Never throws.
  static PosTemplate fromApi(const Json& record);

  // The type trimmed, with every "_" shown as a blank.
  QString displayType() const;

  bool operator==(const PosTemplate&) const = default;
};

}  // namespace orvo
