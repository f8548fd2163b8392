// The cart: how added products merge into lines, the line operations and their limits, totals, and the
// operations that replace or empty the whole order, with products of the demo catalogue.
#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <limits>
#include <vector>

#include "core/models/mgmt_customer.h"
#include "core/models/pos_order_tab_snapshot.h"
#include "core/repositories/kitchen_snapshot.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

// One expected line: id, product name, quantity and packaging.
struct LineShape {
  QString id;
  QString product;
  double quantity;
  std::optional<qint64> packaging;

  // Quantities are compared as exact doubles, which holds here because the expected ones are whole
  // numbers such as 1, 2 and 3.
  bool operator==(const LineShape&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it for the elements of a
// vector as well, so a failed comparison prints lines like "line-1 Hummus x2 pkg 126" instead of
// raw bytes. The packaging is left out when there is none.
std::ostream& operator<<(std::ostream& out, const LineShape& line) {
  out << line.id.toStdString() << " " << line.product.toStdString() << " x" << line.quantity;
  if (line.packaging) out << " pkg " << *line.packaging;
  return out;
}

// The cart's own order is kept, so comparing the result also checks where a new line is placed.
// The English name is taken when there is one and the plain name otherwise, which lets the cases
// spell products in English.
std::vector<LineShape> shapes(const CartState& cart) {
  std::vector<LineShape> out;
  for (const CartLine& line : cart.lines) {
    out.push_back({line.id, line.product.nameEn.value_or(line.product.name), line.quantity, line.productPackagingId});
  }
  return out;
}

// Hands out a copy, so a test may change its prices without touching the product it came from.
ProductPackaging packagingOf(const Product& product, qint64 id) {
  for (const ProductPackaging& packaging : product.packagings) {
    if (packaging.id == id) return packaging;
  }
  // An ASSERT macro cannot be used in a function that returns a value. The failure is recorded and
  // an empty packaging goes back, so the test runs on and its later checks may fail too; this
  // message is the one to read first.
  ADD_FAILURE() << "no packaging " << id << " on " << product.id.toStdString();
  return {};
}

CartLineFoodOptions withNote(const QString& note) { return CartLineFoodOptions{.note = note}; }

// Puts the same add-on in both the flat list and the grouped list, so the line counts as
// customised whichever of the two is looked at.
CartLineFoodOptions withAddon(const QString& name) {
  return CartLineFoodOptions{.flatAddons = {CartFlatAddon{name}},
                             .addons = {InvoiceAddonGroup{1, {InvoiceAddonOption{name, 3}}}}};
}

// The products are public because the steps in the case tables reach them through a CartTest
// reference. A test body belongs to a class derived from this one, and C++ does not let it use
// protected members through a reference to the base.
class CartTest : public SellingFixture {
public:
  Product hummus_, water_, laban_;

protected:
  // The order matters: the base fixture is set up first, then the sign-in brings the catalogue,
  // and then the products can be looked up by name.
  void SetUp() override {
    SellingFixture::SetUp();
    signInWithCatalogue();
    hummus_ = product(QStringLiteral("Hummus"));
    water_ = product(QStringLiteral("Bottled Water"));
    laban_ = product(QStringLiteral("Laban"));
  }
};

TEST_F(CartTest, AddAndMergeRules) {
  // The steps receive the cart and the fixture as arguments, so the lambdas need no captures. Each
  // case states the resulting lines, the selected line and the counter, because a wrong merge can
  // show in any of the three.
  struct Case {
    const char* name;
    std::function<void(CartNotifier&, CartTest&)> steps;
    std::vector<LineShape> lines;
    QString selected;
    // Counts the line ids handed out, not the taps or the pieces: three taps that merge into
    // line-1 leave it at 1.
    int counter;
  };
  const auto H = QStringLiteral("Hummus");
  const auto W = QStringLiteral("Bottled Water");
  const auto L = QStringLiteral("Laban");
  // Expected lines are written as the cart holds them, newest first. The last member of each is
  // the packaging id, with {} for a line without one.
  const Case cases[] = {
      {"a plain product tapped three times is one line",
       [](CartNotifier& c, CartTest& t) {
         for (int i = 0; i < 3; ++i) c.addProduct(t.hummus_);
       },
       {{"line-1", H, 3, {}}}, "line-1", 1},
      {"the newest line comes first and is selected",
       [](CartNotifier& c, CartTest& t) {
         c.addProduct(t.hummus_);
         c.addProduct(t.water_);
       },
       {{"line-2", W, 1, {}}, {"line-1", H, 1, {}}}, "line-2", 2},
      {"a line with an add-on is not merged into",
       [](CartNotifier& c, CartTest& t) {
         // Of the arguments after the product, the fourth of the call holds the food options, the
         // fifth the packaging, the sixth the quantity, the seventh the VAT rate and the eighth
         // the tax code. The plain tap that follows must not join this line, or the second hummus
         // would get the cheese as well.
         c.addProductWithOptions(t.hummus_, {}, {}, withAddon("Extra cheese"), {}, 1, t.hummus_.vatRate, {});
         c.addProduct(t.hummus_);
       },
       {{"line-2", H, 1, {}}, {"line-1", H, 1, {}}}, "line-2", 2},
      {"a note of blanks does not keep a line apart",
       [](CartNotifier& c, CartTest& t) {
         // Three blanks count as no note, so the next tap finds a plain line and raises it to 2
         // instead of opening line-2.
         c.addProductWithOptions(t.hummus_, {}, {}, withNote("   "), {}, 1, t.hummus_.vatRate, {});
         c.addProduct(t.hummus_);
       },
       {{"line-1", H, 2, {}}}, "line-1", 1},
      {"a note keeps a line apart",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithOptions(t.hummus_, {}, {}, withNote("no garlic"), {}, 1, t.hummus_.vatRate, {});
         c.addProduct(t.hummus_);
       },
       {{"line-2", H, 1, {}}, {"line-1", H, 1, {}}}, "line-2", 2},
      {"an edited price keeps a line apart",
       [](CartNotifier& c, CartTest& t) {
         c.addProduct(t.hummus_);
         // With VAT of 15 %, 8 becomes 9.2. A later tap is a sale at the catalogue price, so it
         // opens line-2 rather than taking over the edited price.
         c.updateLinePrice(QStringLiteral("line-1"), 8, 9.2);
         c.addProduct(t.hummus_);
       },
       {{"line-2", H, 1, {}}, {"line-1", H, 1, {}}}, "line-2", 2},
      {"a packaging line is not a plain line",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithPackaging(t.water_, packagingOf(t.water_, 125));
         c.addProduct(t.water_);
       },
       {{"line-2", W, 1, {}}, {"line-1", W, 1, 125}}, "line-2", 2},
      {"the same packaging merges at its own prices",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithPackaging(t.water_, packagingOf(t.water_, 126));
         c.addProduct(t.hummus_);
         // The second tap on packaging 126 skips the newer hummus line and raises line-1 to 2.
         // Merging does not move a line: line-1 stays below line-2 but becomes the selected one,
         // and the counter stays at 2.
         c.addProductWithPackaging(t.water_, packagingOf(t.water_, 126));
       },
       {{"line-2", H, 1, {}}, {"line-1", W, 2, 126}}, "line-1", 2},
      {"another packaging of the product has its own line",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 132));
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 131));
       },
       {{"line-2", L, 1, 131}, {"line-1", L, 1, 132}}, "line-2", 2},
      {"a packaging price moved by 0.0002 gets a new line",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 132));
         // Just the price before VAT moves, from 16.2 to 16.2002, while 18.63 is still 16.2 with
         // 15 % VAT. That one difference is above the tolerance of 0.0001 and is enough for a new
         // line.
         c.updateLinePrice(QStringLiteral("line-1"), 16.2002, 18.63);
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 132));
       },
       {{"line-2", L, 1, 132}, {"line-1", L, 1, 132}}, "line-2", 2},
      {"a packaging price moved by less than 0.0001 still merges",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 132));
         // Both prices move by 0.00005, which is under the tolerance, so the line still counts as
         // being at the packaging's own prices and goes to quantity 2.
         c.updateLinePrice(QStringLiteral("line-1"), 16.20005, 18.63005);
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 132));
       },
       {{"line-1", L, 2, 132}}, "line-1", 1},
      {"a customised packaging line is not merged into",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithOptions(t.laban_, {}, {}, withNote("cold"), packagingOf(t.laban_, 132), 1, 15, {});
         c.addProductWithPackaging(t.laban_, packagingOf(t.laban_, 132));
       },
       {{"line-2", L, 1, 132}, {"line-1", L, 1, 132}}, "line-2", 2},
      {"lines of the add-on sheet never merge, and a quantity of 0 is 1",
       [](CartNotifier& c, CartTest& t) {
         c.addProductWithOptions(t.hummus_, {}, {}, {}, {}, 2, t.hummus_.vatRate, {});
         // The first call's line is identical, yet this one gets line-2. Its quantity of 0 is
         // stored as 1, so the sheet cannot leave a line without a quantity.
         c.addProductWithOptions(t.hummus_, {}, {}, {}, {}, 0, t.hummus_.vatRate, {});
       },
       {{"line-2", H, 1, {}}, {"line-1", H, 2, {}}}, "line-2", 2},
  };
  for (const Case& c : cases) {
    // Voiding sets the counter back to 0, so each case can expect its ids to start at line-1
    // whatever the case before it did.
    cart().voidOrder();
    c.steps(cart(), *this);
    const CartState state = cartState();
    EXPECT_EQ(shapes(state), c.lines) << c.name;
    EXPECT_EQ(state.selectedLineId, std::optional<QString>(c.selected)) << c.name;
    EXPECT_EQ(state.lineCounter, c.counter) << c.name;
  }
}

TEST_F(CartTest, MergingKeepsTheLineDiscountAndPackagingLinesTakeThePackagingPrices) {
  cart().addProduct(hummus_);
  // Unlike an edited price, a line discount does not keep a line apart: the second tap joins
  // line-1, and the 5 % then applies to both pieces.
  cart().applyItemDiscount(QStringLiteral("line-1"), true, 5);
  cart().addProduct(hummus_);
  EXPECT_EQ(cartState().lines.at(0).quantity, 2);
  EXPECT_EQ(cartState().lines.at(0).discountPercent, 5.0);

  struct Case {
    const char* name;
    double salePrice;
    std::optional<double> salePriceInclVat;
    double vatRate;
    double expectedIncl;
  };
  // Without a usable price including VAT, it is worked out from the sale price and the product's
  // rate: 10 at 15 % gives 11.5, and 10 at a rate of 0 stays 10. A stored 0 is handled like a
  // missing price, otherwise the line would be sold for nothing.
  const Case cases[] = {
      {"the packaging's own price including VAT", 16.2, 18.63, 15, 18.63},
      {"no price including VAT: the sale price with VAT", 10, std::nullopt, 15, 11.5},
      {"a price including VAT of 0 counts as none", 10, 0.0, 15, 11.5},
      {"no VAT rate: the sale price", 10, std::nullopt, 0, 10},
  };
  for (const Case& c : cases) {
    cart().voidOrder();
    // The rate is changed on a copy and the prices on the copy from packagingOf, so hummus_ enters
    // the next case with its catalogue values.
    Product p = hummus_.copyWith({.vatRate = c.vatRate});
    ProductPackaging packaging = packagingOf(hummus_, 121);
    packaging.salePrice = c.salePrice;
    packaging.salePriceInclVat = c.salePriceInclVat;
    cart().addProductWithPackaging(p, packaging);
    const CartLine line = cartState().lines.at(0);
    EXPECT_EQ(line.editedUnitPriceExclVat, packaging.salePrice) << c.name;
    // This price may be the result of a calculation, so it is compared with a small tolerance,
    // while the price before VAT is taken over as it is. The -1 turns a missing price into a
    // failed check.
    EXPECT_DOUBLE_EQ(line.editedUnitPriceInclVat.value_or(-1), c.expectedIncl) << c.name;
    EXPECT_EQ(line.packagingUnitName, packaging.unitName) << c.name;
  }
}

TEST_F(CartTest, TheAddonSheetRatesTheProductAgain) {
  struct Case {
    const char* name;
    double vatRate;
    std::optional<QString> taxCode;
    double expectedRate;
    QString expectedCode;
  };
  // The product starts with rate 15 and code S. A code is trimmed before use, so " Z " is stored
  // as Z, and one that is blank after trimming is ignored. The rate 15.00005 is only 0.00005 away
  // from 15, so the line keeps exactly 15.
  const Case cases[] = {
      {"a new rate and code", 0, QStringLiteral(" Z "), 0, QStringLiteral("Z")},
      {"a rate within 0.0001 and a blank code change nothing", 15.00005, QStringLiteral("  "), 15, QStringLiteral("S")},
      {"no code keeps the code", 5, std::nullopt, 5, QStringLiteral("S")},
  };
  for (const Case& c : cases) {
    cart().voidOrder();
    cart().addProductWithOptions(hummus_, {}, {}, {}, {}, 1, c.vatRate, c.taxCode);
    // The new rate and code are read from the line's own product. The fixture's hummus_ keeps 15
    // and S, which the later cases rely on.
    const Product rated = cartState().lines.at(0).product;
    EXPECT_EQ(rated.vatRate, c.expectedRate) << c.name;
    EXPECT_EQ(rated.taxCode, c.expectedCode) << c.name;
  }
}

TEST_F(CartTest, QuantityAndPriceLimits) {
  struct QuantityCase {
    const char* name;
    bool packaged;
    double typed;
    std::optional<double> stored;  // none: the line is gone
  };
  // Removal goes by the typed number and not by the rounded one: 0.4 would round to 0 but is kept
  // as 1, while a typed 0 removes the line. Infinity and NaN have cases of their own because
  // neither is caught by a check for 0 or less; NaN compares false with any number.
  const QuantityCase quantities[] = {
      {"a packaging without fractions rounds down", true, 2.4, 2},
      {"halves round away from zero", true, 2.5, 3},
      {"a fraction that rounds to 0 stays 1", true, 0.4, 1},
      {"without a packaging the fraction stays", false, 2.4, 2.4},
      {"0 removes the line", true, 0, std::nullopt},
      {"below 0 removes the line", false, -1, std::nullopt},
      {"past any number leaves the line as it was", false, std::numeric_limits<double>::infinity(), 1},
      {"not a number leaves the line as it was", true, std::numeric_limits<double>::quiet_NaN(), 1},
  };
  for (const QuantityCase& c : quantities) {
    cart().voidOrder();
    // Water takes line-1, so the line under test is line-2 and sits at position 0. When it is
    // removed, water is left for the selection to fall back to.
    cart().addProduct(water_);
    if (c.packaged) {
      cart().addProductWithPackaging(laban_, packagingOf(laban_, 132));
    } else {
      cart().addProduct(hummus_);
    }
    cart().updateLineQuantity(QStringLiteral("line-2"), c.typed);
    const CartState state = cartState();
    if (c.stored) {
      ASSERT_EQ(state.lines.size(), 2) << c.name;
      EXPECT_EQ(state.lines.at(0).quantity, *c.stored) << c.name;
      EXPECT_EQ(state.selectedLineId, QStringLiteral("line-2")) << c.name;
    } else {
      ASSERT_EQ(state.lines.size(), 1) << c.name;
      EXPECT_EQ(state.selectedLineId, QStringLiteral("line-1")) << c.name;
    }
  }
  // The dates by the kilogram may be sold in fractions.
  cart().voidOrder();
  const Product dates = product(QStringLiteral("Sukkari Dates"));
  // This packaging allows fractions, so 1.25 is stored as typed, where the Laban carton would have
  // rounded it to 1.
  cart().addProductWithPackaging(dates, packagingOf(dates, 147));
  cart().updateLineQuantity(QStringLiteral("line-1"), 1.25);
  EXPECT_EQ(cartState().lines.at(0).quantity, 1.25);

  // The carton of Laban sells between 15.50 and 17.00 before VAT.
  struct PriceCase {
    const char* name;
    double excl;
    bool accepted;
  };
  // Both limits are part of the range, and each has a small tolerance for rounding errors in
  // doubles: 0.0000000005 outside is still accepted, 0.01 outside is refused.
  const PriceCase prices[] = {
      {"below the minimum", 15.49, false},
      {"a hair below the minimum", 15.5 - 0.0000000005, true},
      {"the minimum", 15.5, true},
      {"the maximum", 17, true},
      {"a hair above the maximum", 17 + 0.0000000005, true},
      {"above the maximum", 17.01, false},
  };
  for (const PriceCase& c : prices) {
    cart().voidOrder();
    cart().addProductWithPackaging(laban_, packagingOf(laban_, 132));
    // Adding hummus moves the selection to line-2. An accepted price edit selects the edited line,
    // so the selection returning to line-1 is a second sign that the edit went through.
    cart().addProduct(hummus_);
    cart().updateLinePrice(QStringLiteral("line-1"), c.excl, c.excl * 1.15);
    const CartState state = cartState();
    const CartLine& line = state.lines.at(1);
    // Checks both outcomes at once. After a refused edit the line still has the packaging's price,
    // which differs from the refused 15.49 and 17.01.
    EXPECT_EQ(line.editedUnitPriceExclVat == c.excl, c.accepted) << c.name;
    EXPECT_EQ(state.selectedLineId, c.accepted ? QStringLiteral("line-1") : QStringLiteral("line-2")) << c.name;
  }
  // A line without a packaging takes any price; an unknown line changes nothing.
  cart().voidOrder();
  cart().addProduct(hummus_);
  cart().updateLinePrice(QStringLiteral("line-1"), 0.5, 0.575);
  EXPECT_EQ(cartState().lines.at(0).editedUnitPriceInclVat, 0.575);
  const CartState before = cartState();
  cart().updateLinePrice(QStringLiteral("line-9"), 1, 1);
  cart().updateLineQuantity(QStringLiteral("line-9"), 3);
  cart().applyItemDiscount(QStringLiteral("line-9"), true, 3);
  cart().deleteLine(QStringLiteral("line-9"));
  // Comparing the whole state also catches a moved selection or a raised counter, not just a
  // changed line.
  EXPECT_EQ(cartState(), before);
}

TEST_F(CartTest, DiscountsAndTotals) {
  // Two lines of 100 including VAT: a subtotal of 200.
  Product flat = hummus_.copyWith({.vatRate = 0});
  flat.price = 100;
  // The price before VAT copied from hummus is cleared so that it does not contradict the new
  // price of 100. With a rate of 0 the line is worth 100 with or without VAT.
  flat.priceExclVat.reset();
  struct Case {
    const char* name;
    std::function<void(CartNotifier&)> discount;
    // Covers the cart discount alone. An amount of 30 taken off a line leaves this at 0 and shows
    // in the total, 200 - 30 = 170.
    double discountValue;
    double total;
  };
  // A cart discount is reported as it was entered, even above the subtotal: 300 off 200 still
  // reads 300, while the total stops at 0 instead of going to -100.
  const Case cases[] = {
      {"10 % of the cart", [](CartNotifier& c) { c.applyCartDiscount(true, 10); }, 20, 180},
      {"an amount above the subtotal leaves 0", [](CartNotifier& c) { c.applyCartDiscount(false, 300); }, 300, 0},
      {"a cart discount of 0 removes it",
       [](CartNotifier& c) {
         c.applyCartDiscount(true, 10);
         c.applyCartDiscount(true, 0);
       },
       0, 200},
      {"a line amount comes off that line",
       [](CartNotifier& c) { c.applyItemDiscount(QStringLiteral("line-1"), false, 30); }, 0, 170},
      {"a line discount of 0 removes it and the customer mark",
       [](CartNotifier& c) {
         // The last argument marks the discount as the customer's. Setting the discount to 0 has
         // to drop that mark too, or the line would pass for one with a customer discount while
         // having none.
         c.applyItemDiscount(QStringLiteral("line-1"), true, 15, true);
         c.applyItemDiscount(QStringLiteral("line-1"), true, 0);
       },
       0, 200},
      {"every discount cleared",
       [](CartNotifier& c) {
         c.applyItemDiscount(QStringLiteral("line-1"), true, 15);
         c.applyCartDiscount(false, 5);
         c.clearAllDiscounts();
       },
       0, 200},
  };
  for (const Case& c : cases) {
    cart().voidOrder();
    // Calls through the add-on sheet do not merge, which gives two separate lines of 100. Two
    // plain taps would give one line of quantity 2, and there would be no second line to stay
    // untouched by a line discount.
    cart().addProductWithOptions(flat, {}, {}, {}, {}, 1, 0, {});
    cart().addProductWithOptions(flat, {}, {}, {}, {}, 1, 0, {});
    c.discount(cart());
    const CartState state = cartState();
    EXPECT_DOUBLE_EQ(state.cartDiscountValue(), c.discountValue) << c.name;
    EXPECT_DOUBLE_EQ(state.total(), c.total) << c.name;
    for (const CartLine& line : state.lines) {
      if (!line.discountPercent && !line.discountAmount) {
        EXPECT_FALSE(line.fromCustomerDiscount) << c.name;
      }
    }
  }
  // A percentage sets the percent alone; nothing is rounded.
  cart().voidOrder();
  Product third = flat;
  // A third has no exact decimal form, so rounding to cents anywhere on the way, such as to 0.33,
  // would show in the total.
  third.price = 1.0 / 3.0;
  cart().addProductWithOptions(third, {}, {}, {}, {}, 1, 0, {});
  cart().applyItemDiscount(QStringLiteral("line-1"), false, 0.1);
  // Percent and amount exclude each other: setting 15 % has to clear the 0.1 set just before, and
  // the total then shows the percentage alone.
  cart().applyItemDiscount(QStringLiteral("line-1"), true, 15);
  EXPECT_EQ(cartState().lines.at(0).discountAmount, std::nullopt);
  EXPECT_DOUBLE_EQ(cartState().total(), (1.0 / 3.0) * 0.85);

  // The customer discount replaces line discounts and the cart discount.
  struct CustomerCase {
    double yielded;
    std::optional<double> percent;
    bool fromCustomer;
  };
  // The yielded number is a percentage. 120 is capped at 100, 10 is taken as it is, and 0 or -5
  // leaves the line with no discount and no customer mark.
  const CustomerCase customer[] = {{120, 100, true}, {10, 10, true}, {0, std::nullopt, false}, {-5, std::nullopt, false}};
  for (const CustomerCase& c : customer) {
    cart().voidOrder();
    cart().addProduct(hummus_);
    cart().applyItemDiscount(QStringLiteral("line-1"), false, 2);
    cart().applyCartDiscount(true, 5);
    // The callback is asked about the line and its answer replaces what was there. The amount of 2
    // and the 5 % on the cart go even when it yields 0, so old discounts cannot add up with the
    // customer's.
    cart().applyCustomerDiscountToAllLines([&c](const CartLine&) { return c.yielded; });
    const CartState state = cartState();
    EXPECT_EQ(state.lines.at(0).discountPercent, c.percent) << c.yielded;
    EXPECT_EQ(state.lines.at(0).discountAmount, std::nullopt) << c.yielded;
    EXPECT_EQ(state.lines.at(0).fromCustomerDiscount, c.fromCustomer) << c.yielded;
    EXPECT_EQ(state.cartDiscountPercent, std::nullopt) << c.yielded;
  }
  // Only the customer's discounts come off again; a manual one stays.
  cart().voidOrder();
  cart().addProduct(hummus_);
  cart().addProduct(water_);
  cart().applyItemDiscount(QStringLiteral("line-1"), true, 10, true);
  cart().applyItemDiscount(QStringLiteral("line-2"), true, 7);
  cart().applyCartDiscount(true, 5);
  cart().clearCustomerAppliedDiscounts();
  // Position 1 is line-1, the older line, which had the customer's 10 %. Line-2 at position 0 and
  // the cart had theirs set by hand.
  EXPECT_EQ(cartState().lines.at(1).discountPercent, std::nullopt);
  EXPECT_EQ(cartState().lines.at(0).discountPercent, 7.0);
  EXPECT_EQ(cartState().cartDiscountPercent, 5.0);
}

TEST_F(CartTest, DeletingAndSelectingLines) {
  struct Case {
    const char* name;
    QString selectFirst;
    QString deleted;
    std::optional<QString> selectedAfter;
  };
  // Lines [C, B, A] are line-3, line-2, line-1.
  const Case cases[] = {
      {"deleting the selected line selects the first one left", "line-2", "line-2", QStringLiteral("line-3")},
      {"deleting another line keeps the selection", "line-2", "line-1", QStringLiteral("line-2")},
      {"deleting the selected first line selects the next", "line-3", "line-3", QStringLiteral("line-2")},
  };
  for (const Case& c : cases) {
    cart().voidOrder();
    cart().addProduct(hummus_);
    cart().addProduct(water_);
    cart().addProduct(laban_);
    // After the three taps line-3 is selected, so the case sets its own starting selection before
    // it deletes.
    cart().selectLine(c.selectFirst);
    cart().deleteLine(c.deleted);
    EXPECT_EQ(cartState().lines.size(), 2) << c.name;
    EXPECT_EQ(cartState().selectedLineId, c.selectedAfter) << c.name;
  }
  cart().voidOrder();
  cart().addProduct(hummus_);
  cart().deleteSelected();
  EXPECT_TRUE(cartState().lines.isEmpty());
  EXPECT_EQ(cartState().selectedLineId, std::nullopt);
  cart().deleteSelected();  // nothing selected: nothing happens
  // Deleting does not lower the counter, so the id line-1 is not given out again within this
  // order.
  EXPECT_EQ(cartState().lineCounter, 1);
}

TEST_F(CartTest, ReplacingTheLinesStartsANewOrderWithoutTheOldCartDiscount) {
  cart().addProduct(hummus_);
  cart().applyCartDiscount(true, 20);
  // Kitchen printing is off in a new cart. Turning it on first makes it visible that replacing the
  // lines leaves the switches alone.
  cart().setPrintKitchen(true);
  QList<CartLine> draft;
  for (int i = 0; i < 4; ++i) {
    // The ids differ in form from the cart's own, which shows that the given lines keep their ids.
    // No quantity is set, and the total of four times the price confirms that it defaults to 1.
    draft.append(CartLine{.id = QStringLiteral("draft-line-%1").arg(i), .product = water_, .isOriginal = true});
  }
  cart().replaceLines(draft, 4);
  CartState state = cartState();
  EXPECT_EQ(state.lines.size(), 4);
  EXPECT_EQ(state.selectedLineId, QStringLiteral("draft-line-0"));
  EXPECT_EQ(state.cartDiscountPercent, std::nullopt);
  EXPECT_EQ(state.cartDiscountAmount, std::nullopt);
  EXPECT_TRUE(state.printKitchen);
  EXPECT_DOUBLE_EQ(state.total(), 4 * water_.price);
  // The given counter of 4 is where numbering goes on, so the next line is line-5. A counter lower
  // than the ids in use could produce the same id twice.
  cart().addProduct(hummus_);
  EXPECT_EQ(cartState().lines.at(0).id, QStringLiteral("line-5"));

  // A counter below 1 counts the lines; an empty list selects nothing.
  cart().replaceLines(draft.mid(0, 2), 0);
  EXPECT_EQ(cartState().lineCounter, 2);
  cart().replaceLines({}, 0);
  EXPECT_EQ(cartState().selectedLineId, std::nullopt);
}

TEST_F(CartTest, AFuelSaleReplacesTheOrder) {
  cart().addProduct(hummus_);
  cart().addProduct(water_);
  cart().addProduct(laban_);
  cart().applyCartDiscount(false, 5);
  // The three lines are dropped but the counter is not reset, so the fuel line is line-4. The 60
  // is kept as the target amount including VAT, and the order's total comes out at exactly that
  // amount.
  cart().setFuelSaleLine(water_, 40.5, 60);
  const CartState state = cartState();
  ASSERT_EQ(state.lines.size(), 1);
  EXPECT_EQ(state.lines.at(0).id, QStringLiteral("line-4"));
  EXPECT_EQ(state.lines.at(0).fuelTargetAmountInclVat, 60.0);
  EXPECT_EQ(state.selectedLineId, QStringLiteral("line-4"));
  EXPECT_EQ(state.cartDiscountAmount, std::nullopt);
  EXPECT_DOUBLE_EQ(state.total(), 60);
}

TEST_F(CartTest, VoidingTheOrderClearsTheSaleAndItsKitchenMemory) {
  const QString firstKey = cartState().kitchenKey;
  EXPECT_TRUE(firstKey.startsWith(QStringLiteral("cart-kot-")));
  // Works on the same preferences as the cart, so the test can plant kitchen memory directly and
  // see what voiding removes.
  KitchenSnapshotStorage kitchen(prefs_);
  kitchen.writeForDraft(firstKey, {{QStringLiteral("p:21|n:hummus|a:|d:"), 2.0}});
  // Draft 812 is also the draft of the table chosen below. Its memory has to outlive the voided
  // cart, because that draft still exists and the kitchen already has its items.
  kitchen.writeForDraft(QStringLiteral("812"), {{QStringLiteral("p:25|n:bottled water|a:|d:"), 1.0}});

  cart().addProduct(hummus_);
  cart().applyCartDiscount(true, 10);
  cart().setPrintInvoice(false);
  MgmtCustomer sara;
  sara.id = QStringLiteral("1");
  sara.name = QStringLiteral("Sara");
  container().notifier(selectedPosCustomerProvider).setState(sara);
  container().notifier(selectedPosWaiterProvider).setState(PosWaiter{.id = QStringLiteral("1"), .name = QStringLiteral("Omar")});
  PosOrderTypesNotifier& orderTypes = container().notifier(posOrderTypesProvider);
  orderTypes.selectTable(PosTable{.id = QStringLiteral("5"), .name = QStringLiteral("T5"), .draftInvoiceId = QStringLiteral("812")});
  orderTypes.setDraftInvoiceId(QStringLiteral("812"));
  container().notifier(sendInvoiceSmsOnCheckoutProvider).setState(true);
  container().notifier(posCustomFieldValuesProvider).replaceAll({{1, QStringLiteral("window seat")}});

  cart().voidOrder();
  const CartState state = cartState();
  EXPECT_TRUE(state.lines.isEmpty());
  EXPECT_EQ(state.lineCounter, 0);
  EXPECT_EQ(state.cartDiscountPercent, std::nullopt);
  EXPECT_FALSE(state.printInvoice);  // the switches survive
  EXPECT_TRUE(state.openCashDrawer);
  // With the old key, the next order could be compared with what the kitchen received for this
  // one, and equal items would look as if they had been sent.
  EXPECT_NE(state.kitchenKey, firstKey);
  EXPECT_EQ(container().read(selectedPosCustomerProvider), std::nullopt);
  EXPECT_EQ(container().read(selectedPosWaiterProvider), std::nullopt);
  EXPECT_EQ(container().read(posOrderTypesProvider).selectedTable, std::nullopt);
  EXPECT_EQ(container().read(posOrderTypesProvider).draftInvoiceId, std::nullopt);
  EXPECT_FALSE(container().read(sendInvoiceSmsOnCheckoutProvider));
  EXPECT_TRUE(container().read(posCustomFieldValuesProvider).empty());
  // The old key's kitchen memory goes; other orders keep theirs.
  ORVO_WAIT_TRUE(kitchen.readForDraft(firstKey).empty());
  EXPECT_EQ(kitchen.readForDraft(QStringLiteral("812")).size(), 1u);
}

TEST_F(CartTest, AnOrderTabBringsBackItsKitchenKeyAndItsMemory) {
  KitchenSnapshotStorage kitchen(prefs_);
  cart().addProduct(hummus_);
  cart().applyCartDiscount(false, 3);
  const CartState first = cartState();
  // Records the one hummus as already sent to the kitchen, the way it stands in the cart at this
  // moment.
  kitchen.writeForDraft(first.kitchenKey, buildKitchenQtyBySignature(first.lines));

  // The tab is set aside as a snapshot, and another order takes the cart.
  PosOrderTabSnapshot saved{.lines = first.lines,
                            .lineCounter = first.lineCounter,
                            .selectedLineId = first.selectedLineId,
                            .cartDiscountPercent = first.cartDiscountPercent,
                            .cartDiscountAmount = first.cartDiscountAmount,
                            .printInvoice = first.printInvoice,
                            .printKitchen = first.printKitchen,
                            .openCashDrawer = first.openCashDrawer,
                            .kitchenKey = first.kitchenKey};
  cart().restoreSnapshot(PosOrderTabSnapshot{.kitchenKey = nextCartKitchenKey()});
  EXPECT_NE(cartState().kitchenKey, first.kitchenKey);
  EXPECT_TRUE(cartState().lines.isEmpty());

  // The key has to come back together with the lines. Under another key no memory would be found,
  // and the hummus would count as new for the kitchen.
  cart().restoreSnapshot(saved);
  const CartState back = cartState();
  EXPECT_EQ(back.kitchenKey, first.kitchenKey);
  EXPECT_EQ(back.lines, first.lines);
  EXPECT_EQ(back.cartDiscountAmount, 3.0);
  EXPECT_EQ(back.lineCounter, 1);
  // What the kitchen already has of this order is found under its key: nothing new to send.
  EXPECT_TRUE(computeKitchenDeltasForDraft(back.kitchenKey, back.lines, kitchen).second.empty());
  cart().addProduct(hummus_);
  // The lines are read again because back is a copy from before the last tap. The cart now has 2
  // hummus and the memory 1, so the difference to send is 1.
  const auto [now, deltas] = computeKitchenDeltasForDraft(back.kitchenKey, cartState().lines, kitchen);
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(deltas[0].qty, 1);

  // Keys are never shared between fresh carts, a new session included.
  QSet<QString> keys{first.kitchenKey};
  for (int i = 0; i < 3; ++i) {
    cart().voidOrder();
    keys.insert(cartState().kitchenKey);
  }
  restart();
  signIn();
  keys.insert(cartState().kitchenKey);
  // A set drops duplicates, so 5 means that the first key, the three after voiding and the one
  // after the restart all differ.
  EXPECT_EQ(keys.size(), 5);
}

TEST_F(CartTest, TheSwitchesAnswerTheNewState) {
  EXPECT_TRUE(cartState().printInvoice);
  EXPECT_FALSE(cartState().printKitchen);
  EXPECT_TRUE(cartState().openCashDrawer);
  // The setters answer with the new state, so a caller can use the result without reading the cart
  // again.
  EXPECT_TRUE(cart().setPrintKitchen(true).printKitchen);
  EXPECT_FALSE(cart().setOpenCashDrawer(false).openCashDrawer);
  EXPECT_FALSE(cart().setPrintInvoice(false).printInvoice);
  EXPECT_EQ(cart().snapshotLines(), cartState().lines);
}

TEST_F(CartTest, OnlyAnotherUserCompanyOrBranchGivesAFreshCart) {
  cart().addProduct(hummus_);
  const QString key = cartState().kitchenKey;
  // The signed-in user read again (the tenant resolves again behind it): the same session, the same order.
  runTask(container().notifier(authProvider).refreshProfile());
  // Waits until the tenant has resolved again. Checked earlier, the cart could still be the old
  // one simply because nothing behind it had been rebuilt yet.
  runTask(container().future(tenantProvider));
  EXPECT_EQ(cartState().lines.size(), 1);
  EXPECT_EQ(cartState().kitchenKey, key);

  runTask(container().notifier(authProvider).logout());
  signIn(kOwnerEmail, kOwnerPassword);
  EXPECT_TRUE(cartState().lines.isEmpty());
  EXPECT_NE(cartState().kitchenKey, key);
}

}  // namespace
}  // namespace orvo::test
