#include "core/utils/json_numbers.h"

#include <cmath>
#include <limits>

#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

QString trimmedText(const Json& value) {
  return QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
}

}  // namespace

std::optional<qint64> wholeNumberOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return value.get<qint64>();
    case Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
      return static_cast<qint64>(u);
    }
    case Json::value_t::string:
      return parseWholeNumber(trimmedText(value));
    default:
      // The text form of anything else (a floating number always has a "." or an exponent, a
      // boolean is a word) is never a whole number.
      return std::nullopt;
  }
}

std::optional<qint64> integerOf(const Json& value) {
  if (value.is_number_float()) {
    const double d = std::trunc(value.get<double>());
    // 2^63 is exactly representable; every finite double below it and at or above -2^63 fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d >= kLimit || d < -kLimit) return std::nullopt;
    return static_cast<qint64>(d);
  }
  return wholeNumberOf(value);
}

std::optional<double> numberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return parseNumber(trimmedText(value));
  return std::nullopt;
}

std::optional<qint64> wholeNumberOf(const Json& object, JsonKeys keys) {
  return wholeNumberOf(firstPresentValue(object, keys));
}

std::optional<qint64> integerOf(const Json& object, JsonKeys keys) {
  return integerOf(firstPresentValue(object, keys));
}

std::optional<double> numberOf(const Json& object, JsonKeys keys) {
  return numberOf(firstPresentValue(object, keys));
}

}  // namespace orvo
