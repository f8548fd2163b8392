/*
 * Converts stored permission levels between JSON and a list of pairs, which level() searches from
 * the front.
 */
#include "core/models/security_permissions.h"

#include "core/models/stored_record_values.h"

namespace orvo {

SecurityPermissions SecurityPermissions::fromJson(const Json& json) {
  SecurityPermissions permissions;
  if (!json.is_object()) return permissions;
  const auto levels = json.find("levels");
  if (levels == json.end() || !levels->is_object()) return permissions;
  for (auto it = levels->begin(); it != levels->end(); ++it) {
    const QString key = QString::fromStdString(it.key());
    // One unusable value throws and abandons the whole read; a level of 2.9 is kept as 2.
    permissions.levels.append({key, stored::integerValue(it.value(), it.key(), 0)});
  }
  return permissions;
}

Json SecurityPermissions::toJson() const {
  Json map = Json::object();
  for (const auto& [key, level] : levels) map[key.toStdString()] = level;
  return Json{{"levels", map}};
}

std::optional<qint64> SecurityPermissions::level(const QString& key) const {
  for (const auto& [name, level] : levels) {
    // The match is exact, case included. An empty result means no stored level, which differs from
    // level 0.
    if (name == key) return level;
  }
  return std::nullopt;
}

}  // namespace orvo
