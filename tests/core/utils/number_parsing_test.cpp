/*
 * Checks the text-to-number parsers, which return nullopt instead of a partial result.
 * parseWholeNumber and parseNumber are strict: the entire text must match, without surrounding
 * spaces. The two lenient parsers tolerate grouping commas or drop foreign characters before a
 * number is read.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>

#include "core/utils/number_parsing.h"

namespace orvo {
namespace {

// A sign and leading zeros are allowed, so "007" gives 7. Both limits of qint64 are accepted, and
// one step beyond either gives nullopt rather than a wrapped or limited value.
TEST(ParseWholeNumber, AcceptsSignedAsciiDigitsOnly) {
  const std::optional<qint64> none;
  const struct {
    const char16_t* text;
    std::optional<qint64> result;
  } cases[] = {
      {u"0", 0},
      {u"42", 42},
      {u"+42", 42},
      {u"-42", -42},
      {u"-0", 0},
      {u"007", 7},
      {u"9223372036854775807", std::numeric_limits<qint64>::max()},
      {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {u"9223372036854775808", none},
      {u"-9223372036854775809", none},
      {u"99999999999999999999", none},
      {u"", none},
      {u"+", none},
      {u"-", none},
      {u"1 ", none},
      {u" 1", none},
      {u"1.0", none},
      {u"1e3", none},
      {u"0x10", none},
      {u"12abc", none},
      {u"--1", none},
      {u"1_000", none},
      {u"١٢", none},  // Arabic-Indic digits are not ASCII digits
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseWholeNumber(QStringView(c.text)), c.result) << QString::fromUtf16(c.text).toStdString();
}

// Values outside the double range are not errors: "1e400" gives infinity and "1e-400" gives zero.
// Digits and exponent count together, so "0e999999" is 0 despite its huge exponent. The words are
// case-sensitive, which is why "infinity" and "nan" are refused.
TEST(ParseNumber, AcceptsTheDecimalGrammarNaNAndInfinity) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::optional<double> none;
  const struct {
    const char16_t* text;
    std::optional<double> result;
  } cases[] = {
      {u"1.5", 1.5},
      {u"-1.5", -1.5},
      {u"+1.5", 1.5},
      {u"1e3", 1000.0},
      {u"1E+3", 1000.0},
      {u"2.5e-3", 0.0025},
      {u".5", 0.5},
      {u"5.", 5.0},
      {u"-1.e3", -1000.0},
      {u"+.12e-9", 0.12e-9},
      {u"007", 7.0},
      {u"0.1", 0.1},
      {u"Infinity", inf},
      {u"+Infinity", inf},
      {u"-Infinity", -inf},
      {u"1e400", inf},   // beyond the double range
      {u"-1e400", -inf},
      {u"1e-400", 0.0},  // below it
      {u"0.000000000000000000000000000000000001e-300", 0.0},
      {u"100000000000000000000000000000000000000e300", inf},
      {u"0e999999", 0.0},
      {u"", none},
      {u".", none},
      {u"-", none},
      {u"e3", none},
      {u"1e", none},
      {u"1e+", none},
      {u"1 ", none},
      {u" 1", none},
      {u"0x10", none},
      {u"inf", none},
      {u"nan", none},
      {u"infinity", none},
      {u"1,5", none},
      {u"1.2.3", none},
      {u"12abc", none},
      {u"--1", none},
      {u"١٫٥", none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseNumber(QStringView(c.text)), c.result) << QString::fromUtf16(c.text).toStdString();

  // Tested apart from the table, as NaN equals nothing, itself included. A sign in front is
  // accepted.
  for (const char16_t* text : {u"NaN", u"-NaN", u"+NaN"}) {
    const auto v = parseNumber(QStringView(text));
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(std::isnan(*v));
  }
  const auto negativeZero = parseNumber(u"-0");
  ASSERT_TRUE(negativeZero.has_value());
  EXPECT_EQ(*negativeZero, 0.0);
  // -0.0 equals 0.0, so the sign has to be checked separately.
  EXPECT_TRUE(std::signbit(*negativeZero));
  // A negative value too small for a double becomes zero but keeps its sign.
  const auto tinyNegative = parseNumber(u"-1e-400");
  ASSERT_TRUE(tinyNegative.has_value());
  EXPECT_TRUE(std::signbit(*tinyNegative));
  // Subnormal values are still in range.
  EXPECT_EQ(parseNumber(u"5e-324"), 5e-324);
}

// Dropping commas does not interpret them, so " 1,5 " becomes 15 and not 1.5. The second parser
// keeps digits, the point and the minus: "SAR 1,250.50" gives 1250.5, but "1e3" shrinks to "13".
// What remains must still be a number, so "1.2.3" fails in both.
TEST(LenientNumberParsing, CommasAndNonDigits) {
  const std::optional<double> none;
  const struct {
    const char16_t* text;
    // The NaN row has a value here but none in the next column, where dropping the letters leaves
    // nothing to parse.
    std::optional<double> ignoringCommas;
    std::optional<double> ignoringNonDigits;
  } cases[] = {
      {u"1,250.5", 1250.5, 1250.5},
      {u" 1,5 ", 15.0, 15.0},
      {u"SAR 1,250.50", none, 1250.5},
      {u"2.50 SAR", none, 2.5},
      {u"-3.5", -3.5, -3.5},
      {u"1e3", 1000.0, 13.0},  // the exponent letter is dropped with the other letters
      {u"NaN", std::numeric_limits<double>::quiet_NaN(), none},
      {u"1.2.3", none, none},
      {u"-", none, none},
      {u"abc", none, none},
      {u"", none, none},
      {u",", none, none},
  };
  for (const auto& c : cases) {
    const std::string label = QString::fromUtf16(c.text).toStdString();
    const auto commas = parseNumberIgnoringCommas(QStringView(c.text));
    // Two optionals that both hold NaN compare unequal, so this row needs its own check.
    if (c.ignoringCommas && std::isnan(*c.ignoringCommas)) {
      ASSERT_TRUE(commas.has_value()) << label;
      EXPECT_TRUE(std::isnan(*commas)) << label;
    } else {
      EXPECT_EQ(commas, c.ignoringCommas) << label;
    }
    EXPECT_EQ(parseNumberIgnoringNonDigits(QStringView(c.text)), c.ignoringNonDigits) << label;
  }
}

}  // namespace
}  // namespace orvo
