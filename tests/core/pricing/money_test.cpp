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

TEST(FormatSar, TwoDecimalsWithHalvesAwayFromZero) {
  const struct {
    double amount;
    const char* expected;
  } cases[] = {
      {5, "SAR 5.00"},
      {-3.5, "SAR -3.50"},
      {0.125, "SAR 0.13"},   // exactly half-way in binary: away from zero
      {-0.125, "SAR -0.13"},
      {0.375, "SAR 0.38"},
      {0.625, "SAR 0.63"},   // a round-to-even printer would send it down to 0.62
      {100.0 * 1.15, "SAR 115.00"},
      {115 / 1.15, "SAR 100.00"},
      {99.875, "SAR 99.88"},
      {12345678.125, "SAR 12345678.13"},
      {0.0, "SAR 0.00"},
      {-0.0, "SAR 0.00"},
      {-0.001, "SAR -0.00"},  // a negative amount keeps its sign
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatSar(c.amount), QString::fromUtf8(c.expected)) << c.amount;
  }
}

// Halves a double cannot hold: the decimal is a half, the double just below or above it. Every way an
// amount is rounded (shown, counted in halalas, rounded to two places) takes them as the half they are,
// and takes a real amount just below a half (a six-decimal net price with its VAT) down.
TEST(MoneyRounding, HalvesBinaryCannotHoldRoundAwayFromZeroEveryWay) {
  const struct {
    const char* name;
    double amount;
    qint64 cents;
  } cases[] = {
      {"1.005, held as 1.00499999...", 1.005, 101},
      {"-1.005", -1.005, -101},
      {"2.675, held as 2.67499999...", 2.675, 268},
      {"0.285, held as 0.28499999...", 0.285, 29},
      {"1.255", 1.255, 126},
      {"0.995", 0.995, 100},
      {"9.995", 9.995, 1000},
      {"999999.995", 999999.995, 100000000},
      {"0.115, held as 0.11500000...1", 0.115, 12},
      {"15.375, exact", 15.375, 1538},
      {"15.375 a little below, as a sum leaves it", 15.374999999999998, 1538},
      {"three at 0.575: 1.7249999999999999", 0.575 * 3, 173},
      {"three at 0.335: 1.0050000000000001", 0.335 * 3, 101},
      {"0.1 + 0.2 + 0.005", 0.1 + 0.2 + 0.005, 31},
      {"15.37499975, a real amount below the half", 13.369565 * 1.15, 1537},
      {"12.49999975", 10.869565 * 1.15, 1250},
      {"0.0049999, below the half", 0.0049999, 0},
      {"0.004, below the half", -0.004, 0},
      {"a billion and a half halala", 1000000000.005, 100000000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(moneyCents(c.amount), c.cents);
    EXPECT_EQ(roundMoney2(c.amount), static_cast<double>(c.cents) / 100);
    const QString digits = QString::number(std::llabs(c.cents) / 100) + QLatin1Char('.') +
                           QStringLiteral("%1").arg(std::llabs(c.cents) % 100, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(formatSar(c.amount).mid(4).remove(QLatin1Char('-')), digits);
    EXPECT_EQ(formatMoney(c.amount), formatSar(c.amount).mid(4));
  }
  EXPECT_EQ(moneyCents(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(moneyCents(1e300), 0);
  EXPECT_TRUE(std::isnan(roundMoney2(std::numeric_limits<double>::quiet_NaN())));
}

TEST(FormatDecimal, RoundsTheDecimalAtAnyPrecision) {
  EXPECT_EQ(formatDecimal(0.5, 0), "1");
  EXPECT_EQ(formatDecimal(-2.5, 0), "-3");
  EXPECT_EQ(formatDecimal(0.9999999, 2), "1.00");
  EXPECT_EQ(formatDecimal(99.995, 2), "100.00");  // the carry adds a digit
  EXPECT_EQ(formatDecimal(0.0000005, 6), "0.000001");  // held as 4.99999999...e-07
  EXPECT_EQ(formatDecimal(1.0000005, 6), "1.000001");
  EXPECT_EQ(formatDecimal(0.00000049, 6), "0.000000");
  EXPECT_EQ(formatDecimal(1e-20, 2), "0.00");
  EXPECT_EQ(formatDecimal(-1e-20, 2), "-0.00");
  EXPECT_EQ(formatDecimal(123.4, 0), "123");
  EXPECT_EQ(formatDecimal(1e21, 2), "1000000000000000000000.00");
  EXPECT_EQ(formatDecimal(std::numeric_limits<double>::infinity(), 2), "Infinity");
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
      {0.0000005, "0.000001"},  // held as 4.99999999...e-07: the half it stands for rounds up
      {10.8695652173913, "10.869565"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(money6Trimmed(c.amount), c.expected) << c.amount;
  }
}

}  // namespace
}  // namespace orvo
