/*
 * Checks that clampSafe limits a value to a range and returns the lower bound when the bounds
 * cross, a case in which std::clamp is undefined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/utils/clamp_safe.h"

namespace orvo {
namespace {

TEST(ClampSafe, LimitsAndLetsTheLowerBoundWinWhenBoundsCross) {
  const struct {
    double v, lo, hi, expected;
  } cases[] = {
      {0.5, 0.7, 1.4, 0.7},  {1.0, 0.7, 1.4, 1.0}, {2.0, 0.7, 1.4, 1.4},
      {0.7, 0.7, 1.4, 0.7},  {1.4, 0.7, 1.4, 1.4}, {3.0, 3.0, 3.0, 3.0},
      // Crossed bounds: lo, whatever v is.
      {0.0, 5.0, 1.0, 5.0},  {3.0, 5.0, 1.0, 5.0}, {9.0, 5.0, 1.0, 5.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clampSafe(c.v, c.lo, c.hi), c.expected) << c.v << " in " << c.lo << ".." << c.hi;

  EXPECT_EQ(clampSafe(10, 0, 8), 8);
  EXPECT_EQ(clampSafe(4, 8, 1), 8);  // e.g. an item count with more reserved than available
  EXPECT_EQ(clampSafe(-std::numeric_limits<double>::infinity(), 0.0, 1.0), 0.0);
  // NaN is not moved to a bound. It is unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(clampSafe(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0)));
  // Compiles only while clampSafe stays constexpr.
  static_assert(clampSafe(5, 1, 3) == 3);
}

}  // namespace
}  // namespace orvo
