/*
 * Stores add-on groups and their ids as JSON text and reads them back. Decoding text that is no
 * JSON list gives an empty result, and unusable elements are dropped singly.
 */
#include "core/models/addon_group_codec.h"

#include "core/utils/json_numbers.h"
#include "platform/json/json_text.h"

namespace orvo {
namespace {

// Nothing for absent text; a discarded value for text that is not JSON (blank text included).
std::optional<Json> decodeText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return readJson(*text);
}

}  // namespace

std::optional<std::string> encodeAddonGroups(const std::vector<AddonGroup>& groups) {
  if (groups.empty()) return std::nullopt;
  Json list = Json::array();
  for (const AddonGroup& group : groups) list.push_back(group.toJson());
  return list.dump();
}

std::optional<std::string> encodeAddonGroupIds(const std::vector<qint64>& ids) {
  if (ids.empty()) return std::nullopt;
  std::string text = "[";
  for (qint64 id : ids) {
    // The text holds just "[" before the first id, so its size tells whether a comma is due: 3 and
    // 7 give "[3,7]".
    if (text.size() > 1) text += ',';
    text += std::to_string(id);
  }
  text += ']';
  return text;
}

std::vector<AddonGroup> decodeAddonGroups(const std::optional<std::string>& text) {
  const std::optional<Json> decoded = decodeText(text);
  if (!decoded) return {};
  // A discarded value is not an array, so parseAddonGroups turns invalid text into an empty list.
  return parseAddonGroups(*decoded);
}

std::vector<qint64> decodeAddonGroupIds(const std::optional<std::string>& text) {
  const std::optional<Json> decoded = decodeText(text);
  std::vector<qint64> ids;
  if (!decoded || !decoded->is_array()) return ids;
  for (const Json& element : *decoded) {
    const std::optional<qint64> id = wholeNumberOf(element);
    if (id && *id > 0) ids.push_back(*id);
  }
  return ids;
}

std::vector<AddonGroup> parseAddonGroups(const Json& value) {
  std::vector<AddonGroup> groups;
  if (!value.is_array()) return groups;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    AddonGroup group = AddonGroup::fromJson(element);
    // No branch groups are at hand to supply missing options, so a group without them is dropped
    // here, unlike in the product mapper's partial lists.
    if (group.id > 0 && group.isActive && !group.options.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace orvo
