// The parts of the invoice body that depend only on the cart lines: the item objects with their price,
// discount, VAT and quantity texts, the split rows and the drawer rule; and the checkout's toast text.
#include <gtest/gtest.h>

#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/checkout/pos_sale_in_flight.h"
#include "support/program_setup.h"

namespace orvo {
namespace {

// The price includes VAT and priceExclVat stays unset, so the net price has to be worked out from
// the rate unless a test sets one.
Product productOf(const QString& id, double price, double vat) {
  Product product;
  product.id = id;
  product.name = QStringLiteral("Item ") + id;
  product.price = price;
  product.vatRate = vat;
  return product;
}

// The line takes the product's own id and holds one unit by default. Discounts, packaging, an
// edited price or a fuel amount are for the test to set afterwards.
CartLine lineOf(const Product& product, double quantity = 1) {
  CartLine line{.id = product.id, .product = product};
  line.quantity = quantity;
  return line;
}

// Builds a cart of one line with no cart discount and the branch's packaging off. at(0) throws
// when no item comes back, so an empty result fails the test instead of being read.
Json onlyItem(const CartLine& line, bool gasStation = false) {
  return buildInvoiceItems({line}, std::nullopt, std::nullopt, false, gasStation).at(0);
}

// The classic layout rounds to six decimals and drops trailing zeros, so 8.5 stays "8.5"; the
// filling station layout keeps all six, "8.500000". A price that needs all six reads the same in
// both.
TEST(InvoiceBody, PriceDiscountAndVatTexts) {
  struct Case {
    double value;
    const char* price;
    const char* gasStationPrice;
  };
  for (const Case& c : std::vector<Case>{{10, "10", "10.000000"},
                                         {8.5, "8.5", "8.500000"},
                                         {8.6956521739, "8.695652", "8.695652"},
                                         {0, "0", "0.000000"}}) {
    EXPECT_EQ(formatInvoiceUnitPrice(c.value, false), QString::fromLatin1(c.price)) << c.value;
    EXPECT_EQ(formatInvoiceUnitPrice(c.value, true), QString::fromLatin1(c.gasStationPrice)) << c.value;
  }
  struct Vat {
    double rate;
    const char* text;
  };
  // A whole rate goes out without decimals, a fractional one with two. The result is held between
  // 0 and 15: 20 is sent as 15, and both -1 and NaN become 0.
  for (const Vat& c : std::vector<Vat>{{15, "15"}, {5.5, "5.50"}, {20, "15"}, {-1, "0"}, {0, "0"},
                                       {std::numeric_limits<double>::quiet_NaN(), "0"}}) {
    EXPECT_EQ(formatInvoiceVat(c.rate), QString::fromLatin1(c.text)) << c.rate;
  }
  EXPECT_EQ(formatInvoiceDiscount(10), "10");
  EXPECT_EQ(formatInvoiceDiscount(100.0 / 3), "33.33");
}

TEST(InvoiceBody, DiscountsOfTheItems) {
  // Both products have a VAT rate of 0, so a subtotal is the same with and without VAT.
  CartLine discounted = lineOf(productOf(QStringLiteral("1"), 10, 0), 5);  // subtotal 50
  discounted.discountPercent = 20;
  // An amount off is sent as a percent of its own line: 3 of 9 is 33.33.
  CartLine amountOff = lineOf(productOf(QStringLiteral("2"), 9, 0));  // subtotal 9
  amountOff.discountAmount = 3;

  struct Case {
    const char* name;
    std::optional<double> cartAmount;
    std::optional<double> cartPercent;
    QStringList discounts;
  };
  // A cart discount of either kind replaces the lines' own. The amount is measured against 50 + 9
  // = 59, which gives 10; measured against the 46 left after the lines' own discounts it would
  // give 12.83.
  const std::vector<Case> cases = {
      {"the lines' own", std::nullopt, std::nullopt, {QStringLiteral("20"), QStringLiteral("33.33")}},
      {"a cart percent replaces them", std::nullopt, 10, {QStringLiteral("10"), QStringLiteral("10")}},
      // 5.9 of the 59 the lines come to before their own discounts.
      {"a cart amount as a percent of the subtotals", 5.9, std::nullopt, {QStringLiteral("10"), QStringLiteral("10")}},
      {"a cart percent above 100 is capped", std::nullopt, 130, {QStringLiteral("100"), QStringLiteral("100")}},
  };
  for (const Case& c : cases) {
    const Json items = buildInvoiceItems({discounted, amountOff}, c.cartAmount, c.cartPercent, false, false);
    QStringList got;
    // get<std::string> throws on a number, so this also holds the discount to being sent as text.
    for (const Json& item : items) got << QString::fromStdString(item.at("discount").get<std::string>());
    EXPECT_EQ(got, c.discounts) << c.name;
  }
}

TEST(InvoiceBody, ItemKeysAndValues) {
  // The price of 11.5 plays no part in the expected item, because the edited price set below takes
  // its place. The padded texts are sent trimmed, and a name of blanks becomes "Product".
  Product tea = productOf(QStringLiteral("17"), 11.5, 15);
  tea.productNo = QStringLiteral(" T-17 ");
  tea.taxCode = QStringLiteral(" S ");
  tea.name = QStringLiteral("  ");
  ProductPackaging box;
  box.id = 7;
  box.unitName = QStringLiteral("Box");
  box.salePrice = 40;
  tea.packagings = {box};
  CartLine line = lineOf(tea, 2.0000004);
  line.productPackagingId = 7;
  line.editedUnitPriceExclVat = 40;
  // The options need a value before the next two lines can reach into them.
  line.foodOptions = CartLineFoodOptions{};
  line.foodOptions->addons = {InvoiceAddonGroup{3, {InvoiceAddonOption{QStringLiteral("Mint"), 1.25}}}};
  line.foodOptions->note = QStringLiteral("  no sugar ");

  // A unit charges its price with VAT, 46.00, and its add-on's, 1.4375 to the halala, 1.44: the item is sent
  // at 47.44 without VAT less the add-on sent beside it.
  const Json withPackaging = buildInvoiceItems({line}, std::nullopt, std::nullopt, true, false).at(0);
  // Without VAT, 47.44 is 47.44 / 1.15 = 41.252174, and less the add-on's 1.25 that leaves
  // 40.002174. The dumps are compared because Json counts 2 and 2.0 as equal, while the quantity
  // has to go out as a plain 2.
  EXPECT_EQ(withPackaging.dump(), Json::parse(R"({"id": 17, "product_no": "T-17", "product_name": "Product",
      "quantity": 2, "price": "40.002174", "discount": "0", "vat": "15", "tax_code": "S", "product_packaging_id": 7,
      "addons": [{"id": 3, "options": [{"name": "Mint", "price": "1.25"}]}], "narration": "Note: no sugar"})")
                                       .dump());
  // Packaging off in the branch: no packaging id.
  EXPECT_FALSE(onlyItem(line).contains("product_packaging_id"));

  // An id that is not a number stays text; the product number falls back to the id.
  Product odd = productOf(QStringLiteral("ab-1"), 10, 0);
  EXPECT_EQ(onlyItem(lineOf(odd)).at("id"), Json("ab-1"));
  EXPECT_EQ(onlyItem(lineOf(odd)).at("product_no"), Json("ab-1"));

  struct Quantity {
    double quantity;
    Json sent;
  };
  // The quantity is rounded to six decimals first, and a whole result is then sent as an integer,
  // so 2.0000004 becomes 2. Below zero it is sent as 0.
  for (const Quantity& c : std::vector<Quantity>{{2, Json(2)}, {1.5, Json(1.5)}, {0.3333333333, Json(0.333333)},
                                                 {2.0000004, Json(2)}, {0, Json(0)}, {-1, Json(0)}}) {
    EXPECT_EQ(onlyItem(lineOf(odd, c.quantity)).at("quantity").dump(), c.sent.dump()) << c.quantity;
  }
  // The unit price without VAT: the product's own when given, else worked out from the rate.
  Product exact = productOf(QStringLiteral("5"), 10, 15);
  exact.priceExclVat = 8.6956521739;
  EXPECT_EQ(onlyItem(lineOf(exact)).at("price"), Json("8.695652"));
  EXPECT_EQ(onlyItem(lineOf(exact), true).at("price"), Json("8.695652"));
  EXPECT_EQ(onlyItem(lineOf(productOf(QStringLiteral("6"), 8.5, 0)), true).at("price"), Json("8.500000"));
}

TEST(InvoiceBody, AFuelLineSendsTheLitresOfItsAmount) {
  Product fuel = productOf(QStringLiteral("91"), 2.33, 15);
  CartLine line = lineOf(fuel, 1);
  // The amount typed decides the quantity, and the line's own 1 is not sent. VAT cancels out here,
  // so the litres are simply 50 / 2.33 = 21.459227.
  line.fuelTargetAmountInclVat = 50;
  // 50 / 1.15 / (2.33 / 1.15) litres.
  EXPECT_EQ(onlyItem(line, true).at("quantity").dump(), Json(21.459227).dump());
}

TEST(InvoiceBody, AFuelLineAddsUpToTheAmountTyped) {
  // The back end works a line out as litres x the price sent, with the VAT rate sent on top: that must give
  // back the amount the customer typed, in both layouts.
  struct Case {
    const char* name;
    double amount;
    double price;  // the product's price with VAT
    double vat;
    std::optional<double> priceExclVat{};
    std::optional<double> editedExclVat{};
  };
  // Litres have to be worked out from the figures as sent, not as stored. A rate of 20 goes out as
  // 15, so the sum must close with 15. Rounding 5.555 to two decimals shifts a total of 1000 by
  // about 0.05. At 48999.99 some 22477 litres multiply whatever the price lost after its sixth
  // decimal: 0.00000017 a litre comes to nearly half a cent with VAT.
  const Case cases[] = {
      {"100 at 2.18 a litre", 100, 2.18, 15},
      {"57.50 at 2.18", 57.5, 2.18, 15},
      {"a large amount over a long price", 48999.99, 2.18, 15},
      {"the price without VAT given", 250, 2.185, 15, 1.9},
      {"a VAT rate sent with two decimals", 1000, 2.18, 5.555},
      {"a VAT rate above what is sent", 100, 2.18, 20},
      {"a price the cashier set", 75.25, 2.18, 15, std::nullopt, 1.777777},
      {"no VAT", 40, 2.33, 0},
  };
  for (const Case& c : cases) {
    for (const bool gasStation : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (gasStation ? ", filling station" : ", classic"));
      Product fuel = productOf(QStringLiteral("91"), c.price, c.vat);
      fuel.priceExclVat = c.priceExclVat;
      CartLine line = lineOf(fuel, 1);
      line.fuelTargetAmountInclVat = c.amount;
      line.editedUnitPriceExclVat = c.editedExclVat;
      const Json items = buildInvoiceItems({line}, std::nullopt, std::nullopt, false, gasStation);
      // The comparison is exact, so even a tiny floating-point remainder in the total fails it.
      EXPECT_EQ(invoiceBodyLinesTotal(items), c.amount) << items.dump();
      // llround is needed because an amount times 100 may land just beside the whole number of
      // cents, and a plain cast would cut it down.
      EXPECT_EQ(invoiceAmountsOfItems(items).totalCents, std::llround(c.amount * 100));
    }
  }
}

TEST(InvoiceBody, SplitRowsAndTheDrawer) {
  // The method is trimmed and put in lower case, and "card" is renamed "debit". A blank method is
  // passed on untouched and its row is kept, so the rows stay in step with those given.
  const QList<Json> rows = toApiSplitRows({Json{{"payment_method", " Card "}, {"amount", 5}},
                                           Json{{"payment_method", "  "}, {"amount", 1}},
                                           Json{{"payment_method", "Cash"}, {"amount", 4}}});
  EXPECT_EQ(rows.at(0).at("payment_method"), Json("debit"));
  EXPECT_EQ(rows.at(1).at("payment_method"), Json("  "));
  EXPECT_EQ(rows.at(2).at("payment_method"), Json("cash"));
  EXPECT_EQ(rows.at(0).at("amount"), Json(5));

  const QList<Json> withCash = {Json{{"payment_method", "cash"}, {"amount", 4}}};
  const QList<Json> cardOnly = {Json{{"payment_method", "debit"}, {"amount", 4}}};
  struct Case {
    const char* name;
    bool drawerSwitch;
    const char* method;
    const char* status;
    QList<Json> rows;
    bool opens;
  };
  // The drawer opens when the switch is on, the status is exactly "close", and cash is either the
  // method or one of the split rows. The status is compared with its case, so "Close" keeps it
  // shut.
  const std::vector<Case> cases = {
      {"cash, paid", true, "cash", "close", {}, true},
      {"a cash row with mada", true, "mada", "close", withCash, true},
      {"open sale", true, "cash", "open", {}, false},
      {"switch off", false, "cash", "close", {}, false},
      {"debit", true, "debit", "close", {}, false},
      {"credit", true, "credit", "close", cardOnly, false},
      {"mada", true, "mada", "close", {}, false},
      {"status in capitals", true, "cash", "Close", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shouldKickCashDrawerOnCheckout(c.drawerSwitch, QString::fromLatin1(c.method), QString::fromLatin1(c.status), c.rows),
              c.opens)
        << c.name;
  }
}

TEST(CheckoutResult, ToastTextAndDraftSearch) {
  // The kitchen text is looked up in the translations, so they have to be loaded before it is
  // compared.
  test::useShippedTranslations();
  EXPECT_EQ(PosCheckoutResult::ok(QStringLiteral("Draft saved.")).toastText(), "Draft saved.");
  // Without a message the kitchen count stands alone; with one it follows after a space.
  EXPECT_EQ(PosCheckoutResult::ok(std::nullopt, 3).toastText(), "Kitchen: 3 item(s) sent.");
  EXPECT_EQ(PosCheckoutResult::ok(QStringLiteral("Done."), 2).toastText(), "Done. Kitchen: 2 item(s) sent.");
  EXPECT_EQ(PosCheckoutResult::failure(QString()).toastText(), "");

  struct Case {
    const char* text;
    bool id;
  };
  // Outer blanks are trimmed, and what is left must be ASCII digits only, at least one of them. An
  // inner space, a letter or Arabic-Indic digits make the text an ordinary search.
  for (const Case& c : std::vector<Case>{{"1043", true}, {" 1043 ", true}, {"10 43", false}, {"Sara", false},
                                         {"", false}, {"   ", false}, {"12a", false}, {"١٢", false}}) {
    EXPECT_EQ(draftSearchUsesInvoiceId(QString::fromUtf8(c.text)), c.id) << c.text;
  }
}

}  // namespace
}  // namespace orvo
