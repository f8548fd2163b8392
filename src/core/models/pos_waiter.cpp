/*
 * Reads a waiter record, giving defaults for what is missing, and chooses the text under which the
 * waiter is shown.
 */
#include "core/models/pos_waiter.h"

#include "core/utils/json_flags.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {

PosWaiter PosWaiter::fromApi(const Json& json) {
  PosWaiter waiter;
  if (!json.is_object()) return waiter;
  waiter.id = readText(json, "id");
  waiter.name = readTrimmedText(json, "name");
  waiter.nameAr = readOptionalText(json, "name_ar");
  waiter.code = readTrimmedText(json, "code");
  waiter.sortOrder = wholeNumberOf(json, "sort_order").value_or(0);
  waiter.active = boolFlag(firstPresentValue(json, "is_active"));
  return waiter;
}

bool PosWaiter::boolFlag(const Json& value) { return oneZeroFlag(value).value_or(true); }

// The Arabic name is stored untrimmed, so it is trimmed here for both the blank test and the
// result. A blank one falls through to the plain name even for "ar-SA", and the id is the last
// resort.
QString PosWaiter::labelForLocale(const QString& languageCode) const {
  if (languageCode.startsWith(QLatin1String("ar")) && nameAr && !nameAr->trimmed().isEmpty()) {
    return nameAr->trimmed();
  }
  if (!name.trimmed().isEmpty()) return name.trimmed();
  if (!code.trimmed().isEmpty()) return code.trimmed();
  return QStringLiteral("Waiter #") + id;
}

}  // namespace orvo
