#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/utils/fixed_decimals.h"
#include "core/utils/money.h"

namespace orvo {
namespace {

TEST(ParseMoney, NumbersAndTexts) {
  const struct {
    const char* json;
    double expected;
  } cases[] = {
      {"null", 0},                  // absent
      {"\"\"", 0},
      {"\"-\"", 0},
      {"\"1.2.3\"", 0},             // two decimal points
      {"\"-3.5\"", -3.5},
      {"7", 7.0},
      {"7.25", 7.25},
      {"\"SAR 1,250.50\"", 1250.5},  // currency letters and thousands separator dropped
      {"\" 12 \"", 12},
      {"\"١٢\"", 0},                 // digits of other scripts are dropped like letters
      {"\"1e3\"", 13},               // the exponent letter is dropped too
      {"true", 0},
      {"[\"5\"]", 5},                // the text form of a list, "[5]", keeps its digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseMoney(Json::parse(c.json)), c.expected) << c.json;
  }
}

TEST(FormatSar, TwoDecimalsWithExactHalvesAwayFromZero) {
  const struct {
    double amount;
    const char* expected;
  } cases[] = {
      {5, "SAR 5.00"},
      {-3.5, "SAR -3.50"},
      {0.125, "SAR 0.13"},   // exactly half-way in binary: away from zero
      {-0.125, "SAR -0.13"},
      {0.375, "SAR 0.38"},   // 0.375 is exact as well; a round-to-even printer gives 0.38 too
      {2.675, "SAR 2.67"},   // the double is 2.67499999…: the exact binary value decides
      {1.005, "SAR 1.00"},   // 1.00499999…
      {0.115, "SAR 0.12"},   // 0.11500000000000000499…
      {100.0 * 1.15, "SAR 115.00"},
      {115 / 1.15, "SAR 100.00"},
      {0.995, "SAR 0.99"},   // 0.99499999…
      {9.995, "SAR 9.99"},
      {99.875, "SAR 99.88"},
      {0.625, "SAR 0.63"},   // tie that a round-to-even printer would send down to 0.62
      {12345678.125, "SAR 12345678.13"},
      {0.0, "SAR 0.00"},
      {-0.0, "SAR 0.00"},
      {-0.001, "SAR -0.00"},  // a negative amount keeps its sign
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatSar(c.amount), QString::fromUtf8(c.expected)) << c.amount;
  }
}

TEST(FormatFixed, TiesAtOtherPrecisionsAndNonFiniteValues) {
  EXPECT_EQ(formatFixed(0.5, 0), "1");
  EXPECT_EQ(formatFixed(-2.5, 0), "-3");
  EXPECT_EQ(formatFixed(0.9999999, 2), "1.00");
  EXPECT_EQ(formatFixed(0.0078125, 6), "0.007813");  // exact tie at the sixth decimal
  EXPECT_EQ(formatFixed(1e21, 2), "1000000000000000000000.00");
  EXPECT_EQ(formatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
  EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity(), 2), "-Infinity");
}

TEST(Money6Trimmed, WholeValuesHaveNoPointAndFractionsAtMostSixDecimals) {
  const struct {
    double amount;
    const char* expected;
  } cases[] = {
      {12.0, "12"},
      {0.30000000000000004, "0.3"},
      {1.0000001, "1"},
      {2.5, "2.5"},
      {0.1234567, "0.123457"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {-0.0, "0"},
      {100.10, "100.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(money6Trimmed(c.amount), c.expected) << c.amount;
  }
}

}  // namespace
}  // namespace orvo
