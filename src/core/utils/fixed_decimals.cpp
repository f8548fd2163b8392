#include "core/utils/fixed_decimals.h"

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

}  // namespace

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
