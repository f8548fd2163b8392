/*
 * Converts phone text between its typed, stored and displayed forms by reducing it to ASCII digits
 * and then adjusting the prefix. The Saudi prefix rules sit in normalizePhoneForApi, which the
 * other two conversions call.
 */
#include "core/utils/phone_numbers.h"

namespace orvo {

QString digitsOnlyPhone(const QString& text) {
  QString digits;
  digits.reserve(text.size());
  for (const QChar c : text) {
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  return digits;
}

bool hasPhoneDigits(const QString& text) { return !digitsOnlyPhone(text).isEmpty(); }

QString normalizePhoneForApi(const QString& text, const QString& countryIso) {
  QString digits = digitsOnlyPhone(text);
  if (countryIso.toUpper() != QLatin1String("SA")) return digits;
  if (digits.startsWith(QLatin1String("966"))) digits.remove(0, 3);
  // Comes after the 966 is removed, because that leaves the nine digits tested here:
  // "966501234567" becomes "501234567", then "0501234567".
  if (digits.size() == 9 && !digits.startsWith(u'0')) digits.prepend(u'0');
  if (digits.size() > 10 && digits.startsWith(u'0')) digits.truncate(10);
  return digits;
}

QString composeSaPhoneFromLocalInput(const QString& text) {
  QString digits = digitsOnlyPhone(text);
  if (digits.isEmpty()) return {};
  if (!digits.startsWith(QLatin1String("966")) && !digits.startsWith(u'0')) digits.prepend(QLatin1String("966"));
  return normalizePhoneForApi(digits);
}

QString saLocalPhoneDisplay(const QString& text) {
  if (!hasPhoneDigits(text)) return {};
  const QString normalized = normalizePhoneForApi(text);
  // Only the one leading 0 is dropped, "0501234567" to "501234567"; a number that does not
  // normalise to that form is shown with all its digits.
  if (normalized.startsWith(u'0') && normalized.size() > 1) return normalized.mid(1);
  return digitsOnlyPhone(text);
}

}  // namespace orvo
