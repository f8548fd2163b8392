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

QString formatSar(double amount) { return QStringLiteral("SAR ") + formatFixed(amount, 2); }

QString money6Trimmed(double amount) {
  if (std::isfinite(amount) && amount == std::trunc(amount)) return formatFixed(amount, 0);
  QString text = formatFixed(amount, 6);
  if (!std::isfinite(amount)) return text;
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

double roundMoney2(double amount) { return std::round(amount * 100) / 100; }

qint64 moneyCents(double amount) {
  const double hundredths = std::round(amount * 100);
  if (!std::isfinite(hundredths) || std::fabs(hundredths) > 9.0e18) return 0;
  return static_cast<qint64>(hundredths);
}

}  // namespace orvo
