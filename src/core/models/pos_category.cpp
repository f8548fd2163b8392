/*
 * Reads a category from its JSON record and makes changed copies of it. fromJson reads the English
 * and Arabic names before the plain one, which falls back to them; copyWith overwrites only the
 * fields that a change sets.
 */
#include "core/models/pos_category.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

qint64 toInt(const Json& value) { return integerOf(value).value_or(0); }

bool toBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_null()) return true;
  const QString text = jsonTextForm(value).trimmed().toLower();
  // Unknown words and a blank text count as active, so an unexpected value does not switch a
  // category off.
  return !(text == u"false" || text == u"0" || text == u"inactive");
}

}  // namespace

PosCategory PosCategory::fromJson(const Json& j) {
  PosCategory c;
  c.nameEn = readNonBlankText(j, "name_en");
  c.nameAr = readNonBlankText(j, "name_ar");
  c.name = readTrimmedText(j, "name");
  if (c.name.isEmpty()) c.name = c.nameEn ? *c.nameEn : c.nameAr.value_or(QString());
  c.kotPrinterId = readNonBlankText(j, {"kot_printer_id", "kitchen_printer_id", "kotPrinterId"});
  c.id = readText(j, "id");
  c.isActive = toBool(firstPresentValue(j, "is_active"));
  c.productsCount = toInt(firstPresentValue(j, "products_count"));
  c.sortOrder = toInt(firstPresentValue(j, {"sort_order", "order_index", "display_order", "position"}));
  return c;
}

PosCategory PosCategory::copyWith(const PosCategoryChanges& changes) const {
  PosCategory copy = *this;
  if (changes.name) copy.name = *changes.name;
  // An empty optional means keep, so a change can replace this name but not remove it.
  if (changes.nameEn) copy.nameEn = changes.nameEn;
  if (changes.nameAr) copy.nameAr = changes.nameAr;
  if (changes.isActive) copy.isActive = *changes.isActive;
  if (changes.productsCount) copy.productsCount = *changes.productsCount;
  if (changes.sortOrder) copy.sortOrder = *changes.sortOrder;
  // An empty kotPrinterId already means keep, so removing the printer needs a flag of its own.
  if (changes.clearKotPrinterId)
    copy.kotPrinterId.reset();
  else if (changes.kotPrinterId)
    copy.kotPrinterId = changes.kotPrinterId;
  return copy;
}

}  // namespace orvo
