/*
 * Checks that an invoice's five figures, summed from its JSON items in halalas, agree with each
 * other after rounding. Each row parses a list, compares the result, then tests the two sums that
 * tie the figures together. Items that cannot be read add nothing, and a body that is not a list
 * gives zeros.
 */
#include <gtest/gtest.h>

#include "core/utils/invoice_amounts.h"

namespace orvo {
namespace {

TEST(InvoiceAmounts, TheFiguresOfTheItemsAddUpToTheHalala) {
  const struct {
    const char* name;
    const char* items;
    InvoiceAmounts expected;  // before discount, discount, subtotal, VAT, total
  } cases[] = {
      {"an order discount on every item",
       R"([{"quantity": 2, "price": "10", "discount": "10", "vat": "15"},
           {"quantity": 1, "price": "7.826087", "discount": "10", "vat": "15"}])",
       {2782, 278, 2504, 376, 2880}},
      {"add-ons priced per unit",
       R"([{"quantity": 2, "price": "5", "discount": "0", "vat": "15",
            "addons": [{"id": 1, "options": [{"name": "x", "price": "1.5"}, {"name": "y", "price": "0.5"}]}]}])",
       {1400, 0, 1400, 210, 1610}},
      // Subtotal 0.8139… and VAT 0.1220… each round down, their sum 0.9359… rounds up: the VAT is what the
      // total holds beyond the subtotal.
      {"halves of a halala", R"([{"quantity": 1, "price": "0.904348", "discount": "10", "vat": "15"}])",
       {90, 9, 81, 13, 94}},
      {"numbers as well as texts", R"([{"quantity": 3, "price": 2.5, "discount": 0, "vat": 5}])", {750, 0, 750, 38, 788}},
      {"a discount above 100 takes everything", R"([{"quantity": 1, "price": "10", "discount": "150", "vat": "15"}])",
       {1000, 1000, 0, 0, 0}},
      {"items that do not read add nothing",
       R"([{"quantity": "x", "price": "5"}, {"price": "5"}, "text", {"quantity": 1, "price": "2", "vat": "0"}])",
       {200, 0, 200, 0, 200}},
      {"no list", R"({"quantity": 1, "price": "2"})", {}},
  };
  for (const auto& c : cases) {
    const InvoiceAmounts amounts = invoiceAmountsOfItems(Json::parse(c.items));
    EXPECT_EQ(amounts, c.expected) << c.name;
    // The amount before discount follows from the rounded parts, not from its own rounding. In the
    // first row the items come to 27.826087, which alone would round to 2783, but 2504 + 278 makes
    // it 2782.
    EXPECT_EQ(amounts.subtotalCents + amounts.discountCents, amounts.beforeDiscountCents) << c.name;
    EXPECT_EQ(amounts.subtotalCents + amounts.vatCents, amounts.totalCents) << c.name;
  }
}

}  // namespace
}  // namespace orvo
