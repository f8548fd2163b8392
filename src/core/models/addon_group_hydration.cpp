/*
 * Merges the branch's add-on groups with those that came with a product. OrderedGroups keeps one
 * entry for each id while the function fills it in two passes, branch groups first and candidates
 * second.
 */
#include "core/models/addon_group_hydration.h"

#include <map>

namespace orvo {
namespace {

const AddonGroup* offeredBranchGroup(const AddonGroupsById& branchGroups, qint64 id) {
  const auto it = branchGroups.find(id);
  if (it == branchGroups.end() || !it->second.isActive || it->second.options.empty()) return nullptr;
  return &it->second;
}

class OrderedGroups {
public:
  void put(qint64 id, const AddonGroup& group) {
    // The size before the push is the new entry's index; a known id keeps its position and just
    // gets new content.
    const auto [it, inserted] = positions_.try_emplace(id, groups_.size());
    if (inserted)
      groups_.push_back(group);
    else
      groups_[it->second] = group;
  }
  // Moves the list out and leaves positions_ behind, so nothing may be put in afterwards.
  std::vector<AddonGroup> take() { return std::move(groups_); }

private:
  std::map<qint64, std::size_t> positions_;
  std::vector<AddonGroup> groups_;
};

}  // namespace

std::vector<AddonGroup> hydrateAddonGroups(const AddonGroupsById& branchGroups, const std::vector<qint64>& ids,
                                           const std::vector<AddonGroup>& candidates) {
  OrderedGroups result;
  for (qint64 id : ids) {
    if (const AddonGroup* group = offeredBranchGroup(branchGroups, id)) result.put(id, *group);
  }
  for (const AddonGroup& candidate : candidates) {
    if (candidate.id <= 0 || !candidate.isActive) continue;
    if (!candidate.options.empty()) {
      result.put(candidate.id, candidate);
    } else if (const AddonGroup* group = offeredBranchGroup(branchGroups, candidate.id)) {
      result.put(candidate.id, *group);
    }
  }
  return result.take();
}

}  // namespace orvo
