/*
 * Reads whole numbers and doubles from text and gives nothing when the text breaks the grammar.
 * parseNumber checks the grammar itself while copying to an ASCII buffer, then leaves the
 * conversion to std::from_chars, which ignores the locale. The two lenient functions only filter
 * characters and hand the rest to parseNumber, so its rules still decide.
 */
#include "core/utils/number_parsing.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orvo {
namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<qint64> parseWholeNumber(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum value fits.
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  qint64 acc = 0;
  for (; i < text.size(); ++i) {
    if (!isAsciiDigit(text[i])) return std::nullopt;
    const int digit = text[i].unicode() - u'0';
    // Division truncates toward zero, which makes this bound exact. For digit 8 it is
    // -922337203685477580, so an acc of that value may still take the 8 and reach the minimum; for
    // digit 9 it is one higher, so the same acc is refused before the multiplication overflows.
    if (acc < (kMin + digit) / 10) return std::nullopt;
    acc = acc * 10 - digit;
  }
  if (negative) return acc;
  // The minimum has no positive counterpart, so negating it would overflow: "-9223372036854775808"
  // parses, the same digits without "-" do not.
  if (acc == kMin) return std::nullopt;
  return -acc;
}

std::optional<double> parseNumber(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const QStringView rest = text.mid(i);
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (rest == u"NaN") return std::numeric_limits<double>::quiet_NaN();
  if (rest == u"Infinity") return negative ? -kInfinity : kInfinity;

  // Check the decimal grammar here (std::from_chars would also take "inf", "nan" and more), and
  // note the decimal exponent of the first significant digit for out-of-range values.
  std::string ascii;
  ascii.reserve(static_cast<std::size_t>(rest.size()));
  qsizetype j = 0;
  int digitCount = 0;
  int integerDigits = 0;
  std::optional<int> firstSignificant;  // decimal exponent of the first non-zero digit
  while (j < rest.size() && isAsciiDigit(rest[j])) {
    ascii += static_cast<char>(rest[j].unicode());
    ++integerDigits;
    ++j;
  }
  // Leading zeros do not count: "00123" has five digits with the first non-zero at index 2, so the
  // exponent is 5 - 1 - 2 = 2, the hundreds.
  if (const auto nonZero = ascii.find_first_not_of('0'); nonZero != std::string::npos)
    firstSignificant = integerDigits - 1 - static_cast<int>(nonZero);
  digitCount = integerDigits;
  if (j < rest.size() && rest[j] == u'.') {
    ascii += '.';
    ++j;
    int fractionDigits = 0;
    while (j < rest.size() && isAsciiDigit(rest[j])) {
      ++fractionDigits;
      // Used only when the integer part was all zeros or missing: "0.004" gives -3.
      if (!firstSignificant && rest[j] != u'0') firstSignificant = -fractionDigits;
      ascii += static_cast<char>(rest[j].unicode());
      ++j;
    }
    digitCount += fractionDigits;
  }
  if (digitCount == 0) return std::nullopt;
  qint64 exponent = 0;
  if (j < rest.size() && (rest[j] == u'e' || rest[j] == u'E')) {
    ascii += 'e';
    ++j;
    bool exponentNegative = false;
    if (j < rest.size() && (rest[j] == u'+' || rest[j] == u'-')) {
      exponentNegative = rest[j] == u'-';
      ascii += static_cast<char>(rest[j].unicode());
      ++j;
    }
    int exponentDigits = 0;
    while (j < rest.size() && isAsciiDigit(rest[j])) {
      // The count stops growing at a billion, so a very long exponent cannot overflow it; the
      // buffer still gets every digit.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (rest[j].unicode() - u'0');
      ascii += static_cast<char>(rest[j].unicode());
      ++exponentDigits;
      ++j;
    }
    if (exponentDigits == 0) return std::nullopt;
    if (exponentNegative) exponent = -exponent;
  }
  if (j != rest.size()) return std::nullopt;

  double value = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (result.ptr != ascii.data() + ascii.size()) return std::nullopt;
  // The conversion leaves value unset here, so the magnitude decides: "1e400" has 0 + 400, above
  // 0, and "0.1e-400" has -1 - 400, below it.
  if (result.ec == std::errc::result_out_of_range) {
    // Too large for a double gives infinity, too small gives zero, as ordinary rounding would.
    value = firstSignificant && *firstSignificant + exponent > 0 ? kInfinity : 0.0;
  } else if (result.ec != std::errc()) {
    return std::nullopt;
  }
  // The sign was kept out of the buffer and is applied last, so "-0" gives a negative zero.
  return negative ? -value : value;
}

std::optional<double> parseNumberIgnoringCommas(QStringView text) {
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text)
    if (c != u',') kept += c;
  // Trimming after the commas are gone also removes a blank that stood behind a leading comma.
  return parseNumber(QStringView(kept).trimmed());
}

std::optional<double> parseNumberIgnoringNonDigits(QStringView text) {
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text)
    if (isAsciiDigit(c) || c == u'.' || c == u'-') kept += c;
  // Letters go before parsing, so no exponent survives: "1e3" reads 13. A "-" stays wherever it
  // stood, so "12-5" does not parse.
  return parseNumber(kept);
}

}  // namespace orvo
