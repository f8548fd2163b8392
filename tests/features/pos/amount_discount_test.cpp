// An amount off, typed by the cashier, is what the invoice takes to the halala: the item's percent carries
// enough decimals for it, and an amount off the order is shared among the lines so that they take it together.
#include <gtest/gtest.h>

#include <cmath>

#include "core/utils/invoice_amounts.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/services/pos_line_amounts.h"

namespace orvo {
namespace {

// The price already includes VAT, so the amounts below are what the customer pays; a rate of 0
// gives an untaxed item.
Product pricedProduct(const char* id, double priceInclVat, double vatRate) {
  return Product{.id = QString::fromLatin1(id), .name = QString::fromLatin1(id), .price = priceInclVat, .vatRate = vatRate};
}

// Dropping the discount gives the full line amount, from which the tests subtract what should be
// taken. It comes from the same rounding in cents as the discounted amount, so the two can be
// compared exactly.
qint64 withoutDiscountCents(const CartLine& line) { return posLineAmountCents(line.copyWith({.clearDiscount = true})); }

// Each amount becomes a percent with just enough decimals to give it back. 1.00 off 300.00 needs
// 0.333: 0.33 percent would take only 0.99, while 0.333 takes 0.999, which rounds to 1.00. An
// amount above the line stops at 100 percent.
TEST(AmountDiscount, ALineTakesTheAmountTyped) {
  const struct {
    const char* name;
    CartLine line;
    qint64 takenCents;
    const char* discountText;
  } cases[] = {
      {"1.00 off 30 at 10.00", CartLine{.product = pricedProduct("egg", 10, 15), .quantity = 30, .discountAmount = 1.00},
       100, "0.333"},
      {"333.33 off 1000.00", CartLine{.product = pricedProduct("tray", 1000, 15), .discountAmount = 333.33}, 33333,
       "33.333"},
      {"3 off 9, two decimals enough", CartLine{.product = pricedProduct("nine", 9, 0), .discountAmount = 3}, 300,
       "33.33"},
      {"a whole percent", CartLine{.product = pricedProduct("ten", 10, 15), .quantity = 2, .discountAmount = 5}, 500,
       "25"},
      {"0.01 off a large line", CartLine{.product = pricedProduct("gold", 24999.99, 15), .quantity = 40, .discountAmount = 0.01},
       1, "0.000001"},
      {"more than the line", CartLine{.product = pricedProduct("ten", 10, 15), .discountAmount = 30}, 1000, "100"},
      {"with a quantity of litres", CartLine{.product = pricedProduct("oil", 7.35, 15), .quantity = 2.5, .discountAmount = 1.11},
       111, nullptr},
  };
  for (const auto& c : cases) {
    const Json items = buildInvoiceItems({c.line}, std::nullopt, std::nullopt, false, false);
    if (c.discountText) {
      EXPECT_EQ(items[0].at("discount").get<std::string>(), c.discountText) << c.name;
    }
    // The invoice is added up from its items and the cart line on its own; both must lose exactly
    // the same cents.
    EXPECT_EQ(invoiceAmountsOfItems(items).totalCents, withoutDiscountCents(c.line) - c.takenCents) << c.name;
    EXPECT_EQ(posLineAmountCents(c.line), withoutDiscountCents(c.line) - c.takenCents) << c.name;
  }
}

TEST(AmountDiscount, TheOrderAmountIsSharedAndTakenWhole) {
  const QList<CartLine> lines = {
      CartLine{.id = QStringLiteral("a"), .product = pricedProduct("tea", 11.5, 15), .quantity = 2},
      CartLine{.id = QStringLiteral("b"), .product = pricedProduct("cake", 9, 15), .discountPercent = 50},
      CartLine{.id = QStringLiteral("c"), .product = pricedProduct("water", 2, 0)},
      CartLine{.id = QStringLiteral("d"), .product = pricedProduct("same cake", 9, 15)},
  };
  qint64 whole = 0;
  for (const CartLine& line : lines) whole += withoutDiscountCents(line);
  // 23.00 + 9.00 + 2.00 + 9.00: the cake counts in full, because an amount off the order is taken
  // from the prices before the line's own 50 percent.
  ASSERT_EQ(whole, 4300);
  for (const double amount : {0.01, 0.03, 3.11, 10.00, 17.77, 42.99, 43.00, 50.00}) {
    const Json items = buildInvoiceItems(lines, amount, std::nullopt, false, false);
    // Rounded, since a product such as 17.77 * 100 need not be a whole number in a double. The cap
    // covers 50.00 off 43.00, which leaves a total of 0 and not a negative one.
    const qint64 taken = std::min<qint64>(std::llround(amount * 100), whole);
    EXPECT_EQ(invoiceAmountsOfItems(items).totalCents, whole - taken) << amount;
    EXPECT_EQ(cartInvoiceAmounts(lines, amount, std::nullopt).totalCents, whole - taken) << amount;
  }
}

}  // namespace
}  // namespace orvo
