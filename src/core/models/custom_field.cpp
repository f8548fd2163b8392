/*
 * Turns a custom field record into a CustomField and picks the label to show for a locale. fromApi
 * leaves the type, the options and the active state to the file-local helpers and reads the id and
 * names itself, so a missing value in one part does not affect the others.
 */
#include "core/models/custom_field.h"

#include "core/utils/json_readers.h"
#include "core/utils/json_text_flags.h"
#include "core/utils/json_text_form.h"
#include "core/utils/json_numbers.h"

namespace orvo {
namespace {

CustomFieldType typeOf(const Json& record) {
  const QString type = readText(record, {"type", "field_type"}, QStringLiteral("text")).trimmed().toLower();
  if (type == QLatin1String("select") || type == QLatin1String("dropdown")) return CustomFieldType::select;
  return CustomFieldType::text;
}

QStringList optionsOf(const Json& record) {
  QStringList options;
  const Json& list = firstPresentValue(record, {"options", "choices", "values"});
  if (!list.is_array()) return options;
  for (const Json& item : list) {
    const QString text = item.is_object() ? readText(item, {"label", "name", "value"}) : jsonTextForm(item);
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) options.append(trimmed);
  }
  return options;
}

bool isActive(const Json& record) {
  // The signs of being disabled are tested before the active flags, and one is enough: a record
  // with both "disabled_at" and "is_active" true is inactive.
  if (firstPresent(record, "disabled_at") != nullptr) return false;
  if (isTrueOrTextOne(firstPresentValue(record, "is_disabled"))) return false;
  return isNotFalseOrTextZero(firstPresentValue(record, "is_active")) &&
         isNotFalseOrTextZero(firstPresentValue(record, "active"));
}

}  // namespace

CustomField CustomField::fromApi(const Json& record) {
  CustomField field;
  field.id = wholeNumberOf(record, "id").value_or(0);
  field.type = typeOf(record);
  field.options = optionsOf(record);
  field.active = isActive(record);
  field.name = readTrimmedText(record, {"name", "name_en"});
  field.nameAr = readTrimmedText(record, "name_ar");
  return field;
}

QString CustomField::labelForLocale(const QString& locale) const {
  // Trimmed again because the members are public and can be set without fromApi. With "ar-SA" and
  // a blank nameAr, the English label is used.
  const QString arabic = nameAr.trimmed();
  if (locale.toLower().startsWith(QLatin1String("ar")) && !arabic.isEmpty()) return arabic;
  const QString english = name.trimmed();
  return english.isEmpty() ? arabic : english;
}

}  // namespace orvo
