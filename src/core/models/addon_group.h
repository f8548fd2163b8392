#pragma once

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

#include "core/models/addon_option.h"
#include "core/utils/json.h"

namespace orvo {

// An add-on (modifier) group of the catalogue with its options.
struct AddonGroup {
  qint64 id = 0;  // 0 when unreadable
  QString name;
  std::optional<QString> nameEn;  // absent when blank
  // "Single Choice" or "Multiple Choice" as the back office offers them; any text is kept.
  QString selectionType = QStringLiteral("Single Choice");
  bool isRequired = false;
  std::vector<AddonOption> options;  // each with a non-blank name
  bool isActive = true;

  // Options from "options", "addon_options" or "addonOptions" (the first present), blank names
  // dropped; "is_required" only for true or the number 1; inactive only for the boolean false.
  static AddonGroup fromJson(const Json& j);
  // "id", "name", "name_en" (when present), "selection_type", "is_required", "options", "is_active".
  Json toJson() const;

  QString displayName(const QString& languageCode) const;
  // Whether the selection type mentions "multiple" in any case.
  bool isMultiSelect() const;

  bool operator==(const AddonGroup&) const = default;
};

// The branch's add-on groups by id.
using AddonGroupsById = std::map<qint64, AddonGroup>;

}  // namespace orvo
