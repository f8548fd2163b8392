/*
 * Reads and writes one add-on option and picks the name to show, by a rule that groups share
 * through addonDisplayName.
 */
#include "core/models/addon_option.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/money.h"

namespace orvo {

AddonOption AddonOption::fromJson(const Json& j) {
  AddonOption o;
  o.id = wholeNumberOf(j, "id");
  o.name = readText(j, "name");
  o.nameEn = readNonBlankText(j, "name_en");
  // The same reading as any amount: a number as it is, otherwise the digits of its text form.
  o.price = parseMoney(firstPresentValue(j, "price"));
  return o;
}

Json AddonOption::toJson() const {
  Json j = Json::object();
  // An absent id or English name is left out and so reads back as absent.
  if (id) j["id"] = *id;
  j["name"] = name.toStdString();
  if (nameEn) j["name_en"] = nameEn->toStdString();
  j["price"] = price;
  return j;
}

QString AddonOption::displayName(const QString& languageCode) const {
  return addonDisplayName(name, nameEn, languageCode);
}

QString addonDisplayName(const QString& name, const std::optional<QString>& nameEn, const QString& languageCode) {
  const QString english = nameEn ? nameEn->trimmed() : QString();
  // The code must be exactly "en"; for "ar", or for "en" with a blank English name, the plain name
  // comes first.
  if (languageCode == u"en" && !english.isEmpty()) return english;
  const QString trimmedName = name.trimmed();
  if (!trimmedName.isEmpty()) return trimmedName;
  if (!english.isEmpty()) return english;
  return name;
}

}  // namespace orvo
