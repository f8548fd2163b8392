/*
 * Reads amounts from JSON and writes them as text, rounded doubles or whole hundredths. The
 * rounded double and the hundredths are both read back from formatMoney's text, so neither can
 * differ from the amount shown.
 */
#include "core/utils/money.h"

#include <cmath>

#include "core/utils/fixed_decimals.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"

namespace orvo {

double parseMoney(const Json& value) {
  if (value.is_number()) return value.get<double>();
  return parseNumberIgnoringNonDigits(jsonTextForm(value)).value_or(0.0);
}

QString formatMoney(double amount) { return formatDecimal(amount, 2); }

QString formatSar(double amount) { return QStringLiteral("SAR ") + formatMoney(amount); }

QString money6Trimmed(double amount) {
  if (std::isfinite(amount) && amount == std::trunc(amount)) return formatFixed(amount, 0);
  QString text = formatDecimal(amount, 6);
  if (!std::isfinite(amount)) return text;
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

double roundMoney2(double amount) {
  if (!std::isfinite(amount)) return amount;
  return formatMoney(amount).toDouble();
}

qint64 moneyCents(double amount) {
  // The limit keeps the result within 64 bits: 9.0e16 times 100 is 9.0e18, just below the maximum
  // of about 9.22e18.
  if (!std::isfinite(amount) || std::fabs(amount) > 9.0e16) return 0;
  QString digits = formatMoney(amount);
  digits.remove(QLatin1Char('.'));
  // With exactly two decimals, dropping the point is a multiplication by 100 without arithmetic:
  // "-3.50" becomes "-350".
  return digits.toLongLong();
}

}  // namespace orvo
