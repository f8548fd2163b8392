#pragma once

#include <QtGlobal>

#include <vector>

#include "core/models/addon_group.h"

namespace orvo {

// The add-on groups to offer with a product. First the branch's groups named by `ids` (active and
// with options), then each candidate (a group that came inline with the product): an inactive one
// or one without an id is skipped; one without options is completed from the branch's group of the
// same id, or skipped when the branch has no active group with options there. A group whose id is
// already taken replaces the earlier one in its place. Order: first insertion of each id.
std::vector<AddonGroup> hydrateAddonGroups(const AddonGroupsById& branchGroups, const std::vector<qint64>& ids,
                                           const std::vector<AddonGroup>& candidates);

}  // namespace orvo
