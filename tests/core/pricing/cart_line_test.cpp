/*
 * Pins the arithmetic of a cart line: which of its prices sets the unit price, how discounts,
 * add-ons and a fuel amount change the totals, and how the tax follows from them. The helpers
 * build a product and its add-ons, and a table then runs each line through the six price methods.
 * Further tests fix the fuel figures to more digits, show that a chosen packaging leaves the price
 * alone, and check that a copy keeps the identity and the time of the line it came from.
 */
#include <gtest/gtest.h>

#include "core/models/cart_line.h"
#include "platform/async/fake_clock.h"
#include "platform/async/scoped_clock_override.h"

namespace orvo {
namespace {

// Without the last argument the product has no stored price without VAT, so the line works it out
// from the price: 115 / 1.15 = 100. A stored 0.0 is treated the same way, while 99.0 is used as it
// stands.
Product productOf(double price, double rate, std::optional<double> priceExclVat = std::nullopt) {
  Product p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Tea");
  p.price = price;
  p.vatRate = rate;
  p.priceExclVat = priceExclVat;
  return p;
}

// Splits the amount over two options, so a line that counted just one of them would come out
// short: 10 becomes 5 + 5 and lifts a unit from 100 to 110 without VAT. The flat list names the
// same options and must not add to the price again.
CartLineFoodOptions addonsWorth(double exclVat) {
  CartLineFoodOptions options;
  options.addons = {InvoiceAddonGroup{1, {InvoiceAddonOption{QStringLiteral("Cheese"), exclVat / 2},
                                          InvoiceAddonOption{QStringLiteral("Olives"), exclVat / 2}}}};
  options.flatAddons = {{QStringLiteral("Cheese")}, {QStringLiteral("Olives")}};
  return options;
}

// The order matters, since the rows below fill it by position. Subtotal and total include VAT;
// excl and tax are both taken after the discount, and in each row they add up to the total, as in
// 180 + 27 = 207.
struct Prices {
  double unitExcl;
  double unitIncl;
  double subtotal;
  double total;
  double excl;
  double tax;
};

// A percentage shrinks net and tax alike (200 and 30 become 180 and 27), whereas an amount comes
// off the net alone: 200 - 10 = 190, with the tax still 30. An edited price with VAT does not move
// the net price: 23 plus add-ons of 11.50 gives 34.50 against a net of 110, hence the tax of
// -75.50. A fuel amount stands in for price times quantity, and its discount already shows in the
// subtotal, so 100 less 10 % is 90 in both subtotal and total.
TEST(CartLinePricing, ExamplesOfEveryPriceSource) {
  const Product p115 = productOf(115, 15);
  const struct {
    const char* name;
    CartLine line;
    Prices expected;
  } cases[] = {
      {"plain line", CartLine{.id = "a", .product = p115, .quantity = 2}, {100, 115, 230, 230, 200, 30}},
      {"percent discount scales the tax", CartLine{.id = "a", .product = p115, .quantity = 2, .discountPercent = 10},
       {100, 115, 230, 207, 180, 27}},
      {"amount discount keeps the tax", CartLine{.id = "a", .product = p115, .quantity = 2, .discountAmount = 10},
       {100, 115, 230, 220, 190, 30}},
      {"percent wins over amount",
       CartLine{.id = "a", .product = p115, .quantity = 2, .discountPercent = 10, .discountAmount = 50},
       {100, 115, 230, 207, 180, 27}},
      {"zero percent leaves the amount",
       CartLine{.id = "a", .product = p115, .quantity = 2, .discountPercent = 0, .discountAmount = 5},
       {100, 115, 230, 225, 195, 30}},
      {"discount larger than the line", CartLine{.id = "a", .product = p115, .quantity = 2, .discountAmount = 500},
       {100, 115, 230, 0, 0, 0}},
      {"percent above 100", CartLine{.id = "a", .product = p115, .quantity = 1, .discountPercent = 150},
       {100, 115, 115, 0, 0, 0}},
      {"negative discounts count as none",
       CartLine{.id = "a", .product = p115, .quantity = 1, .discountPercent = -5, .discountAmount = -5},
       {100, 115, 115, 115, 100, 15}},
      {"no VAT", CartLine{.id = "a", .product = productOf(50, 0)}, {50, 50, 50, 50, 50, 0}},
      {"zero excl price counts as absent", CartLine{.id = "a", .product = productOf(115, 15, 0.0)},
       {100, 115, 115, 115, 100, 15}},
      {"product excl price used as it is", CartLine{.id = "a", .product = productOf(115, 15, 99.0)},
       {99, 115, 115, 115, 99, 16}},
      {"edited excl price of 0 is a real price",
       CartLine{.id = "a", .product = p115, .editedUnitPriceExclVat = 0.0}, {0, 0, 0, 0, 0, 0}},
      {"edited excl price only", CartLine{.id = "a", .product = p115, .editedUnitPriceExclVat = 20.0},
       {20, 23, 23, 23, 20, 3}},
      {"edited incl price with add-ons",
       CartLine{.id = "a", .product = p115, .foodOptions = addonsWorth(10), .editedUnitPriceInclVat = 23.0},
       {110, 34.5, 34.5, 34.5, 110, -75.5}},
      {"add-ons on the catalogue price",
       CartLine{.id = "a", .product = p115, .quantity = 2, .foodOptions = addonsWorth(10)},
       {110, 126.5, 253, 253, 220, 33}},
      {"fuel amount replaces price times litres",
       CartLine{.id = "a", .product = productOf(2.33, 15), .quantity = 6.5, .fuelTargetAmountInclVat = 100.0},
       {2.33 / 1.15, 2.33, 100, 100, 100 / 1.15, 100 - 100 / 1.15}},
      {"fuel amount discounted once",
       CartLine{.id = "a", .product = productOf(2.33, 15), .quantity = 6.5, .discountPercent = 10,
                .fuelTargetAmountInclVat = 100.0},
       {2.33 / 1.15, 2.33, 90, 90, 90 / 1.15, 90 - 90 / 1.15}},
      {"fuel amount of 0 is no fuel line",
       CartLine{.id = "a", .product = p115, .quantity = 2, .fuelTargetAmountInclVat = 0.0},
       {100, 115, 230, 230, 200, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A tolerance is needed because the net price comes from a division in binary, where 115 /
    // 1.15 lands a hair off 100.
    EXPECT_NEAR(c.line.unitPriceExclVat(), c.expected.unitExcl, 1e-9);
    EXPECT_NEAR(c.line.unitPriceInclVat(), c.expected.unitIncl, 1e-9);
    EXPECT_NEAR(c.line.lineSubtotal(), c.expected.subtotal, 1e-9);
    EXPECT_NEAR(c.line.lineTotal(), c.expected.total, 1e-9);
    EXPECT_NEAR(c.line.lineSubtotalExclVat(), c.expected.excl, 1e-9);
    EXPECT_NEAR(c.line.lineTaxAmount(), c.expected.tax, 1e-9);
  }
}

// The net is taken out of the target amount, not out of 6.5 times 2.33: 100 / 1.15 = 86.9565 and
// the tax is the remaining 13.0435. With 10 % off, the net is 90 / 1.15 = 78.2609.
TEST(CartLinePricing, FuelLineNumbersOfTheWorkedExample) {
  const CartLine line{.id = "f", .product = productOf(2.33, 15), .quantity = 6.5, .fuelTargetAmountInclVat = 100.0};
  EXPECT_NEAR(line.lineSubtotalExclVat(), 86.95652173913044, 1e-12);
  EXPECT_NEAR(line.lineTaxAmount(), 13.043478260869563, 1e-12);
  const CartLine discounted = CartLine{.id = "f",
                                       .product = productOf(2.33, 15),
                                       .quantity = 6.5,
                                       .discountPercent = 10,
                                       .fuelTargetAmountInclVat = 100.0};
  EXPECT_NEAR(discounted.lineSubtotalExclVat(), 78.26086956521739, 1e-12);
}

TEST(CartLinePackaging, SelectedByIdAndNeverPriced) {
  Product product = productOf(115, 15);
  ProductPackaging box;
  box.id = 7;
  box.unitName = QStringLiteral("Box");
  // Far from the product's 115, so a total that used the packaging's price would stand out at
  // once.
  box.salePrice = 900;
  product.packagings = {box};

  const CartLine chosen{.id = "a", .product = product, .productPackagingId = 7, .packagingUnitName = "Box"};
  ASSERT_TRUE(chosen.selectedPackaging().has_value());
  EXPECT_EQ(chosen.selectedPackaging()->unitName, "Box");
  EXPECT_DOUBLE_EQ(chosen.lineTotal(), 115);

  // An id that matches no packaging of the product selects nothing and still leaves the line
  // priced at 115.
  const CartLine unknown{.id = "a", .product = product, .productPackagingId = 8};
  EXPECT_EQ(unknown.selectedPackaging(), std::nullopt);
  EXPECT_DOUBLE_EQ(unknown.lineTotal(), 115);
  const CartLine none{.id = "a", .product = product};
  EXPECT_EQ(none.selectedPackaging(), std::nullopt);
}

TEST(CartLineCopy, KeepsIdentityAndReplacesOnlyWhatIsGiven) {
  FakeClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
  // Must be in place before the line is built, because the line takes its addedAt from the current
  // clock. Being declared after the clock, it is also destroyed before it.
  ScopedClockOverride useClock(clock);
  const CartLine line{.id = "a",
                      .product = productOf(115, 15),
                      .quantity = 1,
                      .discountPercent = 10,
                      .discountAmount = 3,
                      .isOriginal = true,
                      .editedUnitPriceExclVat = 90.0,
                      .productPackagingId = 7,
                      .packagingUnitName = "Box",
                      .fromCustomerDiscount = true};
  EXPECT_EQ(line.addedAt, clock.now().toLocalTime());
  // Moves the time on, so a copy that stamped itself afresh would differ from the line in addedAt.
  clock.advance(std::chrono::minutes(5));

  // An absent argument means "keep", so it cannot express removal; clearDiscount is what empties
  // both the percentage and the amount. The edited price and the packaging are not mentioned here
  // and must survive.
  const CartLine copy = line.copyWith({.quantity = 3, .fromCustomerDiscount = false, .clearDiscount = true});
  EXPECT_EQ(copy.quantity, 3);
  EXPECT_EQ(copy.discountPercent, std::nullopt);
  EXPECT_EQ(copy.discountAmount, std::nullopt);
  EXPECT_FALSE(copy.fromCustomerDiscount);
  EXPECT_EQ(copy.id, line.id);
  EXPECT_EQ(copy.addedAt, line.addedAt);
  EXPECT_EQ(copy.editedUnitPriceExclVat, 90.0);
  EXPECT_EQ(copy.productPackagingId, 7);
  EXPECT_TRUE(copy.isOriginal);

  // An absent argument keeps the old value, discounts included.
  const CartLine same = line.copyWith({});
  EXPECT_EQ(same, line);
  EXPECT_EQ(line.copyWith({.editedUnitPriceInclVat = 50.0}).editedUnitPriceInclVat, 50.0);
}

}  // namespace
}  // namespace orvo
