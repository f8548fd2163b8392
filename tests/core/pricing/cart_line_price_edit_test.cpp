/*
 * Checks how a catalogue price becomes the price without VAT: 115 at 15 % is divided by 1.15
 * unless flagged as net already, a zero, negative or NaN rate leaves it alone, and a negative or
 * NaN price gives 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/utils/cart_line_price_edit.h"

namespace orvo {
namespace {

TEST(CartLinePriceEdit, CatalogPriceExclForApi) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    bool excludesVat;
    double price;
    double rate;
    double expected;
  } cases[] = {
      {false, 115, 15, 115 / 1.15},
      {true, 115, 15, 115},
      {false, 20, 0, 20},
      {false, 20, -5, 20},
      {false, 20, nan, 20},
      {false, 0, 15, 0},
      {true, -3, 15, 0},
      {false, nan, 15, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CartLinePriceEdit::catalogPriceExclForApi(c.excludesVat, c.price, c.rate), c.expected)
        << c.excludesVat << " " << c.price << " " << c.rate;
  }
}

}  // namespace
}  // namespace orvo
