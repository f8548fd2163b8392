// The sale's customer discount with the demo customers, and the shared discount and price-edit rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/utils/cart_line_price_edit.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/services/pos_discount_utils.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// The chosen customer drives the discount: choose() changes the selected customer, the discount
// provider reacts and rewrites the cart lines, and the tests read the outcome back through
// percents() and customerMarks().
class CustomerDiscountTest : public SellingFixture {
public:
  Product hummus_, water_;
  QList<MgmtCustomer> customers_;

  MgmtCustomer customer(const char* englishName) const {
    for (const MgmtCustomer& c : customers_) {
      if (c.nameEn == QLatin1String(englishName)) return c;
    }
    ADD_FAILURE() << "no customer " << englishName;
    return {};
  }

  PosCustomerDiscountNotifier& discount() { return container().notifier(posCustomerDiscountProvider); }
  void choose(const std::optional<MgmtCustomer>& c) { container().notifier(selectedPosCustomerProvider).setState(c); }

  // Percent per line, newest first (none: no discount); and whether each came from the customer.
  std::vector<std::optional<double>> percents() {
    std::vector<std::optional<double>> out;
    for (const CartLine& line : cartState().lines) out.push_back(line.discountPercent);
    return out;
  }
  std::vector<bool> customerMarks() {
    std::vector<bool> out;
    for (const CartLine& line : cartState().lines) out.push_back(line.fromCustomerDiscount);
    return out;
  }

protected:
  void SetUp() override {
    SellingFixture::SetUp();
    signInWithCatalogue();
    hummus_ = product(QStringLiteral("Hummus"));  // 9.00 before VAT
    water_ = product(QStringLiteral("Bottled Water"));  // 1.50, no VAT
    customers_ = runTask(container().future(customersProvider));
    (void)cartState();  // the selling screen shows the cart before a customer is chosen
  }
};

TEST_F(CustomerDiscountTest, TheChosenCustomersDiscountGoesOnEveryLine) {
  struct Case {
    const char* name;
    std::function<void(CustomerDiscountTest&)> act;
    bool enabled;
    std::vector<std::optional<double>> percents;  // [water, hummus]
    std::vector<bool> marks;
    bool cartDiscountKept;
  };
  // The loop below gives every case the same start: hummus is line-1 with a manual 7 %, water is
  // line-2, and the cart has a discount of 2. For the fixed 25, both 25 / 9.00 and 25 / 1.50
  // exceed 100 %, hence 100 on both lines.
  const Case cases[] = {
      {"a 10 % customer replaces every line discount and the cart discount",
       [](CustomerDiscountTest& t) { t.choose(t.customer("Sara Al-Qahtani")); }, true, {10.0, 10.0}, {true, true}, false},
      {"a customer whose discounts expired changes nothing of the manual discounts",
       [](CustomerDiscountTest& t) { t.choose(t.customer("Noura Al-Shammari")); }, false, {std::nullopt, 7.0},
       {false, false}, true},
      {"leaving a 10 % customer for an expired one takes only the customer's discount off",
       [](CustomerDiscountTest& t) {
         // The customer first puts 10 % on both lines and removes the cart discount. The manual 7
         // % on line-2, the water, then clears that line's mark, so leaving the customer takes the
         // percent off the hummus alone. The removed cart discount does not come back.
         t.choose(t.customer("Sara Al-Qahtani"));
         t.cart().applyItemDiscount(QStringLiteral("line-2"), true, 7);
         t.choose(t.customer("Noura Al-Shammari"));
       },
       false, {7.0, std::nullopt}, {false, false}, false},
      {"a fixed 25 comes off the net unit price, at most all of it",
       [](CustomerDiscountTest& t) { t.choose(t.customer("Palm Catering Co.")); }, true, {100.0, 100.0}, {true, true},
       false},
      {"another of the customer's discounts chosen in the bar",
       [](CustomerDiscountTest& t) {
         const MgmtCustomer palm = t.customer("Palm Catering Co.");
         t.choose(palm);
         t.discount().selectDiscount(palm.usableDiscounts().at(1));
       },
       true, {5.0, 5.0}, {true, true}, false},
      {"no discount chosen in the bar takes the customer's discount off",
       [](CustomerDiscountTest& t) {
         t.choose(t.customer("Sara Al-Qahtani"));
         t.discount().selectDiscount(std::nullopt);
       },
       false, {std::nullopt, std::nullopt}, {false, false}, false},
      {"choosing no customer takes the discount off",
       [](CustomerDiscountTest& t) {
         t.choose(t.customer("Sara Al-Qahtani"));
         t.choose(std::nullopt);
       },
       false, {std::nullopt, std::nullopt}, {false, false}, false},
      {"the same customer again changes nothing",
       [](CustomerDiscountTest& t) {
         t.choose(t.customer("Sara Al-Qahtani"));
         // Passing false makes this an amount, so the hummus has no percent and loses its mark.
         // Choosing the same customer again must not put the 10 % back; the water still has it.
         t.cart().applyItemDiscount(QStringLiteral("line-1"), false, 1);
         t.choose(t.customer("Sara Al-Qahtani"));
       },
       true, {10.0, std::nullopt}, {true, false}, false},
      {"a reset takes the customer's discount off",
       [](CustomerDiscountTest& t) {
         t.choose(t.customer("Sara Al-Qahtani"));
         t.discount().reset();
       },
       false, {std::nullopt, std::nullopt}, {false, false}, false},
  };
  for (const Case& c : cases) {
    // The customer and the discount are cleared before the cart, and the cart before new lines are
    // added. voidOrder also starts the line ids over, which is why "line-1" means the hummus in
    // every round.
    choose(std::nullopt);
    discount().reset();
    cart().voidOrder();
    cart().addProduct(hummus_);
    cart().addProduct(water_);
    cart().applyItemDiscount(QStringLiteral("line-1"), true, 7);
    cart().applyCartDiscount(false, 2);
    c.act(*this);
    EXPECT_EQ(container().read(posCustomerDiscountProvider).enabled, c.enabled) << c.name;
    EXPECT_EQ(percents(), c.percents) << c.name;
    EXPECT_EQ(customerMarks(), c.marks) << c.name;
    EXPECT_EQ(cartState().cartDiscountAmount.has_value(), c.cartDiscountKept) << c.name;
  }
}

TEST_F(CustomerDiscountTest, ProductsAddedLaterGetTheDiscountToo) {
  choose(customer("Sara Al-Qahtani"));
  cart().addProduct(hummus_);
  // Run after each product added, so that its line takes the customer's discount. The second
  // hummus merges into the first, so two lines remain, with quantity 2 on the older one at index
  // 1.
  discount().applyToSelectedLineIfEnabled();
  cart().addProduct(hummus_);  // merged
  discount().applyToSelectedLineIfEnabled();
  cart().addProduct(water_);
  discount().applyToSelectedLineIfEnabled();
  EXPECT_EQ(percents(), (std::vector<std::optional<double>>{10.0, 10.0}));
  EXPECT_EQ(cartState().lines.at(1).quantity, 2);
  EXPECT_EQ(discount().effectiveDiscount()->code, QStringLiteral("LOYAL10"));

  // Without a customer, adding changes no discount.
  cart().voidOrder();
  // voidOrder has dropped the customer too: no usable discounts are left, and the call below
  // leaves the manual 3 % alone.
  cart().addProduct(hummus_);
  cart().applyItemDiscount(QStringLiteral("line-1"), true, 3);
  discount().applyToSelectedLineIfEnabled();
  EXPECT_EQ(percents(), (std::vector<std::optional<double>>{3.0}));
  EXPECT_TRUE(discount().usableDiscounts().isEmpty());
}

TEST_F(CustomerDiscountTest, AFixedDiscountIsAShareOfTheNetUnitPrice) {
  MgmtCustomer fixedFive;
  fixedFive.id = QStringLiteral("77");
  fixedFive.discounts = {CustomerDiscount{.id = 9, .amount = 5, .isFixed = true}};
  struct Case {
    double netUnitPrice;
    std::optional<double> percent;
  };
  // 5 / 50 is 10 %, 5 / 4 would be 125 % and is capped at 100, and a price of 0 gives no share to
  // compute, so no percent is set.
  const Case cases[] = {{50, 10.0}, {4, 100.0}, {0, std::nullopt}};
  for (const Case& c : cases) {
    choose(std::nullopt);
    cart().voidOrder();
    Product p = hummus_;
    p.priceExclVat = c.netUnitPrice;
    // The price with 15 % VAT is set as well. For 50 it is 57.50, and a share of that would be
    // about 8.7 %, so the expected 10 shows that the net price counts.
    p.price = c.netUnitPrice * 1.15;
    cart().addProduct(p);
    choose(fixedFive);
    EXPECT_EQ(cartState().lines.at(0).discountPercent, c.percent) << c.netUnitPrice;
  }
}

TEST_F(CustomerDiscountTest, TheDiscountInForceFallsBackToAUsableOne) {
  const MgmtCustomer palm = customer("Palm Catering Co.");
  choose(palm);
  // A discount the customer no longer offers.
  discount().selectDiscount(CustomerDiscount{.id = 99, .amount = 15});
  // Id 99 is not among this customer's discounts, so the choice does not hold and the first usable
  // discount is in force.
  EXPECT_EQ(discount().effectiveDiscount(), palm.usableDiscounts().at(0));

  struct Case {
    const char* name;
    CustomerDiscount a, b;
    bool same;
  };
  // Two ids settle it alone, even with amounts 5 and 7. As soon as one side has no id the fields
  // are compared; in the last case isFixed differs.
  const Case cases[] = {
      {"ids decide when both have one", {.id = 1, .amount = 5}, {.id = 1, .amount = 7}, true},
      {"different ids", {.id = 1, .amount = 5}, {.id = 2, .amount = 5}, false},
      {"without ids, equal fields", {.amount = 5, .code = QStringLiteral("A")}, {.amount = 5, .code = QStringLiteral("A")}, true},
      {"without ids, another code", {.amount = 5, .code = QStringLiteral("A")}, {.amount = 5}, false},
      {"one id only: fields decide", {.id = 3, .amount = 5, .isFixed = true}, {.amount = 5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PosCustomerDiscountNotifier::sameDiscount(c.a, c.b), c.same) << c.name;
}

TEST(DiscountRules, InvoicePercentLabelsAndTypedValues) {
  struct CartCase {
    std::optional<double> amount, percent;
    double subtotal, expected;
  };
  // A percent takes precedence over an amount: 5.0 with 150.0 gives 100, not 10. An amount is
  // turned into a share of the subtotal, 5 / 50 = 10 % and 80 / 50 = 160 %, capped at 100. A
  // subtotal of 0 or negative input gives 0.
  const CartCase carts[] = {
      {{}, 10.0, 50, 10}, {5.0, {}, 50, 10}, {80.0, {}, 50, 100}, {5.0, {}, 0, 0},
      {5.0, 150.0, 50, 100}, {{}, {}, 50, 0}, {-3.0, -1.0, 50, 0},
  };
  for (const CartCase& c : carts) {
    EXPECT_DOUBLE_EQ(resolveCartDiscountPercent(c.amount, c.percent, c.subtotal), c.expected)
        << c.amount.value_or(-1) << " " << c.percent.value_or(-1) << " " << c.subtotal;
  }

  const Product ten{.id = QStringLiteral("1"), .name = QStringLiteral("Ten"), .price = 10};
  struct LineCase {
    const char* name;
    CartLine line;
    double percent;
    QString label;
  };
  // The percent is clamped but the label shows the figure as entered: 30 off a line of 10 resolves
  // to 100 and reads -30.00. An amount is measured against the whole line, 3 / (2 x 10) = 15 %.
  // Whole percents are printed without decimals, the fractional one with two.
  const LineCase lines[] = {
      {"a whole percent", CartLine{.product = ten, .discountPercent = 15}, 15, QStringLiteral("-15%")},
      {"a fractional percent", CartLine{.product = ten, .discountPercent = 12.5}, 12.5, QStringLiteral("-12.50%")},
      {"an amount on a line of 2 x 10", CartLine{.product = ten, .quantity = 2, .discountAmount = 3}, 15, QStringLiteral("-3.00")},
      {"an amount above the line", CartLine{.product = ten, .discountAmount = 30}, 100, QStringLiteral("-30.00")},
      {"no discount", CartLine{.product = ten}, 0, QString()},
      {"a percent above 100", CartLine{.product = ten, .discountPercent = 130}, 100, QStringLiteral("-130%")},
  };
  for (const LineCase& c : lines) {
    EXPECT_DOUBLE_EQ(resolveItemDiscountPercent(c.line), c.percent) << c.name;
    EXPECT_EQ(formatLineDiscountLabel(c.line), c.label) << c.name;
  }

  struct TypedCase {
    bool isPercent;
    std::optional<double> max;
    double value, expected;
  };
  // Percents are held between 0 and 100 whatever max says, so 150 with a max of 40 gives 100.
  // Amounts stop at max, 55 becoming 40, but a max that is absent, 0 or negative sets no upper
  // limit.
  const TypedCase typed[] = {
      {true, {}, 150, 100}, {true, 40.0, 150, 100}, {false, 40.0, 55, 40}, {false, {}, 55, 55},
      {false, 0.0, 55, 55},  {false, -1.0, 55, 55}, {true, {}, -5, 0},     {false, 40.0, 0, 0},
  };
  for (const TypedCase& c : typed) {
    EXPECT_DOUBLE_EQ(clampDiscountInput(c.isPercent, c.max, c.value), c.expected) << c.value;
  }

  struct PriceCase {
    bool excludesVat;
    double price, rate, expected;
  };
  // VAT is taken out when the price includes it: 115 / 1.15 = 100. A price already without VAT and
  // a rate of 0 leave 115 as it is, and -2 comes out as 0.
  const PriceCase prices[] = {{false, 115, 15, 100}, {true, 115, 15, 115}, {false, 115, 0, 115},
                              {false, 0, 15, 0},     {true, -2, 15, 0}};
  for (const PriceCase& c : prices) {
    EXPECT_DOUBLE_EQ(CartLinePriceEdit::catalogPriceExclForApi(c.excludesVat, c.price, c.rate), c.expected) << c.price;
  }
}

}  // namespace
}  // namespace orvo::test
