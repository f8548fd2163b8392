#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/models/addon_option_draft.h"

namespace orvo {

// An add-on group as edited in the back office. The id of a group being updated travels beside it.
struct AddonGroupDraft {
  QString name;
  std::optional<QString> nameEn;
  QString selectionType;
  bool isRequired = false;
  bool isActive = true;
  std::vector<AddonOptionDraft> options;

  bool operator==(const AddonGroupDraft&) const = default;
};

}  // namespace orvo
