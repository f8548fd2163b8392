#include "core/utils/fixed_decimals.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "core/utils/clamp_safe.h"

namespace orvo {
namespace {

std::string fixedDigits(double magnitude, int decimals) {
  // The largest double has 309 integer digits.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::fixed, decimals);
  return std::string(buffer.data(), result.ptr);
}

// Significant digits a double is read to before it is rounded as a decimal: two fewer than the 15 every
// double holds faithfully, so an error of a few hundred units in the last place of a sum still reads as the
// decimal meant.
constexpr int kDecimalDigits = 13;

// The digits of a finite, non-negative value rounded to `decimals` places as the decimal it stands for,
// with a point before the last `decimals` of them ("1537" and 2 for 15.37).
std::string decimalDigits(double magnitude, int decimals) {
  std::string digits;
  int point = 0;  // the digits before the decimal point (may be 0 or below, for a value under 0.1)
  if (magnitude != 0) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, kDecimalDigits - 1);
    const std::string text(buffer.data(), result.ptr);  // "1.537500000000e+01"
    const std::size_t exponent = text.find('e');
    for (std::size_t i = 0; i < exponent; ++i) {
      if (text[i] != '.') digits += text[i];
    }
    point = std::stoi(text.substr(exponent + 1)) + 1;
  }
  // Keep the digits down to the last decimal place; a half or more of the next place rounds away from zero.
  const int kept = point + decimals;
  std::string units;
  bool up = false;
  if (kept <= 0) {
    up = kept == 0 && !digits.empty() && digits[0] >= '5';
  } else {
    units = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(kept)));
    units.append(static_cast<std::size_t>(kept) - units.size(), '0');
    up = static_cast<std::size_t>(kept) < digits.size() && digits[static_cast<std::size_t>(kept)] >= '5';
  }
  if (up) {
    std::size_t at = units.size();
    while (at > 0 && units[at - 1] == '9') units[--at] = '0';
    if (at == 0) {
      units.insert(units.begin(), '1');
    } else {
      ++units[at - 1];
    }
  }
  // At least one digit before the point.
  if (units.size() <= static_cast<std::size_t>(decimals)) {
    units.insert(0, static_cast<std::size_t>(decimals) + 1 - units.size(), '0');
  }
  return units;
}

}  // namespace

QString formatDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return formatFixed(value, decimals);
  decimals = clampSafe(decimals, 0, 15);
  std::string text = decimalDigits(std::fabs(value), decimals);
  if (decimals > 0) text.insert(text.size() - static_cast<std::size_t>(decimals), 1, '.');
  if (value < 0) text.insert(text.begin(), '-');
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString formatFixed(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  decimals = clampSafe(decimals, 0, 15);

  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  const double whole = std::trunc(magnitude);
  const double fraction = magnitude - whole;  // exact

  // to_chars rounds the exact binary value correctly, but an exact tie goes to the even digit.
  // A tie means fraction × 2·10^d is an odd integer; below 2·10^15 such a product is representable,
  // and the fused multiply-add tells whether the rounded product is exact.
  std::int64_t unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  const double scale = 2.0 * static_cast<double>(unit);
  const double scaled = fraction * scale;
  const bool tie = std::fma(fraction, scale, -scaled) == 0 && scaled == std::trunc(scaled) &&
                   std::fmod(scaled, 2.0) == 1.0;

  std::string text;
  if (tie) {
    std::int64_t units = (static_cast<std::int64_t>(scaled) + 1) / 2;  // away from zero
    double wholePart = whole;  // below 2^53 here, since the value has a fraction
    if (units == unit) {
      wholePart += 1;
      units = 0;
    }
    text = fixedDigits(wholePart, 0);
    if (decimals > 0) {
      std::string digits = std::to_string(units);
      text += '.';
      text.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
      text += digits;
    }
  } else {
    text = fixedDigits(magnitude, decimals);
  }
  if (negative) text.insert(text.begin(), '-');
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace orvo
