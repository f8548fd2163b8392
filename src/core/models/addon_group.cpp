/*
 * Converts an add-on group between JSON and AddonGroup. toJson writes keys that fromJson reads, so
 * a group written out can be read back, and both leave the options to AddonOption.
 */
#include "core/models/addon_group.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {

AddonGroup AddonGroup::fromJson(const Json& j) {
  AddonGroup g;
  const Json* options = firstPresent(j, {"options", "addon_options", "addonOptions"});
  if (options != nullptr && options->is_array()) {
    for (const Json& element : *options) {
      if (!element.is_object()) continue;
      AddonOption option = AddonOption::fromJson(element);
      if (option.name.trimmed().isEmpty()) continue;
      g.options.push_back(std::move(option));
    }
  }
  g.id = wholeNumberOf(j, "id").value_or(0);
  g.name = readText(j, "name");
  g.nameEn = readNonBlankText(j, "name_en");
  g.selectionType = readText(j, "selection_type", QStringLiteral("Single Choice"));
  // The two flags default in opposite ways: a missing is_required means the group is optional,
  // while a missing is_active leaves it active.
  const Json& required = firstPresentValue(j, "is_required");
  g.isRequired = (required.is_boolean() && required.get<bool>()) || (required.is_number() && required.get<double>() == 1);
  const Json& active = firstPresentValue(j, "is_active");
  g.isActive = !(active.is_boolean() && !active.get<bool>());
  return g;
}

Json AddonGroup::toJson() const {
  Json list = Json::array();
  for (const AddonOption& option : options) list.push_back(option.toJson());
  Json j = Json::object();
  j["id"] = id;
  j["name"] = name.toStdString();
  // Left out when absent, so that reading the JSON back gives an absent name again.
  if (nameEn) j["name_en"] = nameEn->toStdString();
  j["selection_type"] = selectionType.toStdString();
  j["is_required"] = isRequired;
  j["options"] = std::move(list);
  j["is_active"] = isActive;
  return j;
}

QString AddonGroup::displayName(const QString& languageCode) const {
  return addonDisplayName(name, nameEn, languageCode);
}

// The selection type may be any text, so this looks for the word: "Multiple Choice" matches,
// "Single Choice" does not.
bool AddonGroup::isMultiSelect() const { return selectionType.contains(u"multiple", Qt::CaseInsensitive); }

}  // namespace orvo
