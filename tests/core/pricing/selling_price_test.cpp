// The price with VAT a record sells at when it carries two prices: the price with VAT while the two are a
// rounding apart, the price without VAT with the record's VAT once they are further apart.
#include <gtest/gtest.h>

#include <cmath>

#include "core/models/product.h"
#include "core/models/product_packaging.h"

namespace orvo {
namespace {

TEST(SellingPrice, ThePriceWithVatRulesWithinARoundingThePriceWithoutVatBeyond) {
  const struct {
    const char* name;
    double inclVat, exclVat, rate, sells;
  } cases[] = {
      {"a rounding apart (10.005)", 10.00, 8.70, 15, 10.00},
      {"a rounding apart (14.375)", 14.37, 12.50, 15, 14.37},
      {"six decimals without VAT", 12.50, 10.869565, 15, 12.50},
      {"VAT 0, the price with VAT holding 15 %", 63.25, 55.00, 0, 55.00},
      {"VAT 15, a stale price with VAT", 70.00, 55.00, 15, 63.25},
      {"a halala more than a rounding", 10.02, 8.70, 15, 10.005},
      {"only the price with VAT", 63.25, 0, 0, 63.25},
      {"only the price without VAT", 0, 16.20, 15, 18.63},
      {"none", 0, 0, 15, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(sellingPriceInclVat(c.inclVat, c.exclVat, c.rate), c.sells, 1e-9) << c.name;
    ProductPackaging packaging;
    packaging.salePrice = c.exclVat;
    if (c.inclVat > 0) packaging.salePriceInclVat = c.inclVat;
    EXPECT_NEAR(packaging.unitPriceInclVat(c.rate), c.sells, 1e-9) << c.name << ", as a packaging";
  }
}

TEST(SellingPrice, AProductSettlesOnItAndDropsTheTextOfTheReplacedPrice) {
  Product dates{.id = QStringLiteral("2"), .name = QStringLiteral("Sukkari Dates"), .price = 63.25};
  dates.priceExclVat = 55.00;
  dates.displayPriceInclVat = QStringLiteral("63.25");
  dates.settleSellingPrice();
  EXPECT_DOUBLE_EQ(dates.price, 55.00);
  EXPECT_EQ(dates.posDisplayPrice(), QStringLiteral("55.00"));

  Product egg{.id = QStringLiteral("3"), .name = QStringLiteral("Egg"), .price = 10.00, .vatRate = 15};
  egg.priceExclVat = 8.70;
  egg.displayPriceInclVat = QStringLiteral("10.00 SAR");
  egg.settleSellingPrice();
  EXPECT_DOUBLE_EQ(egg.price, 10.00);
  EXPECT_EQ(egg.posDisplayPrice(), QStringLiteral("10.00 SAR"));
}

}  // namespace
}  // namespace orvo
