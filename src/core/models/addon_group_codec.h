#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

#include "core/models/addon_group.h"
#include "core/utils/json.h"

namespace orvo {

// The stored forms of a product's add-on groups and group ids: JSON texts in UTF-8, absent for empty lists.
std::optional<std::string> encodeAddonGroups(const std::vector<AddonGroup>& groups);
std::optional<std::string> encodeAddonGroupIds(const std::vector<qint64>& ids);

// Absent, blank or invalid text, or JSON that is not a list, gives an empty list.
std::vector<AddonGroup> decodeAddonGroups(const std::optional<std::string>& text);
// The elements whose text form is an integer above 0, in list order.
std::vector<qint64> decodeAddonGroupIds(const std::optional<std::string>& text);

// The groups of a decoded JSON list that have an id above 0, are active and have options.
std::vector<AddonGroup> parseAddonGroups(const Json& value);

}  // namespace orvo
