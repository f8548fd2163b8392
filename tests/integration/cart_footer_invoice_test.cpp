// The cart footer against the invoice the local back end stores for the same cart: for carts with and
// without line and order discounts, the footer's subtotal, discount, tax and total are the invoice's, and
// the footer's rows add up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "checkout_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "features/pos/dialogs/pos_product_addon_state.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_line_amounts.h"
#include "features/pos/widgets/pos_cart_totals.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

qint64 storedCents(const backend::Json& invoice, const char* key) {
  const backend::Json value = invoice.value(key, backend::Json());
  return value.is_number() ? std::llround(value.get<double>() * 100) : -1;
}

// A product sold at `price` including VAT (as the catalogue gives it).
Product pricedAt(Product product, double price) {
  product.price = price;
  return product;
}

class CartFooterInvoiceTest : public CheckoutFixture {
protected:
  void SetUp() override {
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    sellAtAnOpenSession();
  }

public:
  using CheckoutFixture::lineOf;
};

TEST_F(CartFooterInvoiceTest, TheFooterShowsTheFiguresOfTheInvoiceTheBackEndStores) {
  struct Case {
    const char* name;
    std::function<void(CartFooterInvoiceTest&, CartNotifier&)> ringUp;
    // The footer: subtotal, discount (0 when the row is hidden), tax and total, in halalas.
    qint64 subtotal, discount, tax, total;
  };
  const Case cases[] = {
      {"no discount",
       [](CartFooterInvoiceTest&, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.addProduct(water());
       },
       2983, 0, 417, 3400},
      {"line percent",
       [](CartFooterInvoiceTest& t, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.applyItemDiscount(t.lineOf(tea()), true, 15);
       },
       2483, 0, 372, 2855},
      {"line amount",
       [](CartFooterInvoiceTest& t, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.applyItemDiscount(t.lineOf(cake()), false, 3);
       },
       2522, 0, 378, 2900},
      // The screen showed 28.24 / -3.20 / 3.76 here while the invoice carried 25.04 after a discount of 2.78.
      {"order percent",
       [](CartFooterInvoiceTest&, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.applyCartDiscount(true, 10);
       },
       2782, 278, 376, 2880},
      {"order amount",
       [](CartFooterInvoiceTest&, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.addProduct(water());
         cart.applyCartDiscount(false, 3.11);
       },
       // 34.00 less the 3.11 typed: the lines share it (each rounding one percent of itself took 3.10).
       2982, 272, 379, 3089},
      {"order 100 %",
       [](CartFooterInvoiceTest&, CartNotifier& cart) {
         cart.addProduct(tea());
         cart.addProduct(tea());
         cart.addProduct(cake());
         cart.applyCartDiscount(true, 100);
       },
       2783, 2783, 0, 0},
      // Subtotal 0.8139… and VAT 0.1220… each round down while their sum, 0.9359…, rounds up.
      {"halves of a halala",
       [](CartFooterInvoiceTest&, CartNotifier& cart) {
         cart.addProduct(pricedAt(tea(), 1.04));
         cart.applyCartDiscount(true, 10);
       },
       90, 9, 13, 94},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.ringUp(*this, cart());
    const CartState state = container().read(cartProvider);
    const PosCartDisplayTotals footer =
        posCartDisplayTotals(state.lines, state.cartDiscountAmount, state.cartDiscountPercent);
    EXPECT_EQ(footer.subtotalCents, c.subtotal);
    EXPECT_EQ(footer.discountCents, c.discount);
    EXPECT_EQ(footer.showsDiscount, c.discount > 0);
    EXPECT_EQ(footer.taxCents, c.tax);
    EXPECT_EQ(footer.totalCents, c.total);
    EXPECT_EQ(footer.subtotalCents - footer.discountCents + footer.taxCents, footer.totalCents);

    const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(result.success) << result.toastText().toStdString();
    const backend::Json* stored = invoice(*result.invoiceId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(storedCents(*stored, "subtotal"), footer.subtotalCents - footer.discountCents);
    if (footer.showsDiscount) {
      EXPECT_EQ(storedCents(*stored, "total_discount"), footer.discountCents);
    }
    EXPECT_EQ(storedCents(*stored, "total_vat"), footer.taxCents);
    EXPECT_EQ(storedCents(*stored, "total"), footer.totalCents);
    waitForBackgroundWork();
  }
}

// A product at 12.50 with VAT (10.869565 without) and an add-on of 2.50 before VAT (2.875 with it, 2.88 to the
// halala), chosen in the add-on sheet: the sheet, the cart's row, the footer and the invoice the back end stores
// all say 15.38, what the sheet's "12.50 + add-ons 2.88" adds up to.
TEST_F(CartFooterInvoiceTest, TheAddOnSheetTheLineTheTotalAndTheStoredInvoiceAgree) {
  Product burger = pricedAt(tea(), 12.5);
  burger.priceExclVat = 10.869565;
  AddonGroup extras;
  extras.id = 40;
  extras.name = QStringLiteral("Extras");
  extras.selectionType = QStringLiteral("Multiple Choice");
  extras.options = {AddonOption{.id = 41, .name = QStringLiteral("Cheese"), .price = 2.5}};
  burger.addonGroups = {extras};

  PosProductAddonState sheet(burger, std::nullopt, burger.price, std::nullopt, QStringLiteral("en"));
  sheet.toggle(extras, extras.options[0], 0);
  const ProductAddonSelection selection = sheet.buildSelection();
  // As the selling screen adds the sheet's choice.
  cart().addProductWithOptions(burger, selection.discountAmount, selection.discountPercent, selection.foodOptions,
                               std::nullopt, selection.quantity, selection.vatRate, selection.taxCode);
  ASSERT_TRUE(selection.editedUnitPriceExclVat && selection.editedUnitPriceInclVat);
  cart().updateLinePrice(lineOf(burger), *selection.editedUnitPriceExclVat, *selection.editedUnitPriceInclVat);

  const CartState state = container().read(cartProvider);
  ASSERT_EQ(state.lines.size(), 1);
  const PosCartDisplayTotals footer =
      posCartDisplayTotals(state.lines, state.cartDiscountAmount, state.cartDiscountPercent);
  EXPECT_EQ(sheet.lineTotalCents(), 1538);
  EXPECT_EQ(sheet.unitBreakdown(), (AddonUnitBreakdown{1250, 288}));
  EXPECT_EQ(footer.lineCents, std::vector<qint64>{1538});
  EXPECT_EQ(posLineUnitCents(state.lines[0]), 1538);
  EXPECT_EQ(footer.totalCents, 1538);

  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();
  const backend::Json* stored = invoice(*result.invoiceId);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(storedCents(*stored, "total"), 1538);
  const backend::Json& lines = stored->value("items", stored->value("lines", backend::Json()));
  ASSERT_TRUE(lines.is_array() && lines.size() == 1) << stored->dump();
  EXPECT_EQ(storedCents(lines[0], "total"), 1538);
  waitForBackgroundWork();
}


// A sandwich whose record says 10.00 with VAT and 8.70 without (8.70 with 15 % is 10.005) and one whose
// record says 14.37 and 12.50 (14.375): the price with VAT rules. What the tile shows is what a unit adds,
// a row's unit times its quantity is its line, the rows add up to the footer's total and their VAT to its
// VAT, and the stored invoice and its receipt carry the very same lines and totals.
TEST_F(CartFooterInvoiceTest, TileRowFooterReceiptAndStoredInvoiceAgreeToTheHalala) {
  Product egg = pricedAt(tea(), 10.00);
  egg.name = QStringLiteral("Egg and Cheese Sandwich");
  egg.priceExclVat = 8.70;
  Product halloumi = pricedAt(cake(), 14.37);
  halloumi.name = QStringLiteral("Halloumi Sandwich");
  halloumi.priceExclVat = 12.50;
  AddonGroup extras;
  extras.id = 40;
  extras.name = QStringLiteral("Extras");
  extras.selectionType = QStringLiteral("Multiple Choice");
  extras.options = {AddonOption{.id = 41, .name = QStringLiteral("Cheese"), .price = 2.5}};
  halloumi.addonGroups = {extras};

  // Halloumi with its add-on, as the selling screen adds the sheet's choice.
  const auto addHalloumiWithCheese = [&](CartNotifier& cart) {
    PosProductAddonState sheet(halloumi, std::nullopt, halloumi.price, std::nullopt, QStringLiteral("en"));
    sheet.toggle(extras, extras.options[0], 0);
    EXPECT_EQ(sheet.unitBreakdown(), (AddonUnitBreakdown{1437, 288}));
    EXPECT_EQ(sheet.lineTotalCents(), 1725);
    const ProductAddonSelection selection = sheet.buildSelection();
    cart.addProductWithOptions(halloumi, selection.discountAmount, selection.discountPercent, selection.foodOptions,
                               std::nullopt, selection.quantity, selection.vatRate, selection.taxCode);
  };
  struct Case {
    const char* name;
    std::function<void(CartNotifier&)> ringUp;
    std::vector<qint64> rows;  // each row's line, in halalas, in the cart's order
    qint64 total;
  };
  const Case cases[] = {
      {"prices half a cent apart", [&](CartNotifier& cart) { cart.addProduct(egg); }, {1000}, 1000},
      {"three of it",
       [&](CartNotifier& cart) {
         for (int i = 0; i < 3; ++i) cart.addProduct(egg);
       },
       {3000},
       3000},
      {"an add-on half", addHalloumiWithCheese, {1725}, 1725},
      {"several lines with VAT",
       [&](CartNotifier& cart) {
         addHalloumiWithCheese(cart);
         cart.addProduct(egg);
         cart.addProduct(egg);
         cart.addProduct(halloumi);
         cart.addProduct(water());
         // Their VAT, each line rounded, is 1.83 + 2.58 + 2.25: 6.66; rounding the sum would make it 6.67.
         cart.applyItemDiscount(lineOf(halloumi), true, 2);
         cart.applyItemDiscount(lineOf(egg), true, 1);
       },
       {200, 1408, 1980, 1725},  // the newest line first
       5313},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.ringUp(cart());
    const CartState state = container().read(cartProvider);
    const PosCartDisplayTotals footer =
        posCartDisplayTotals(state.lines, state.cartDiscountAmount, state.cartDiscountPercent);
    EXPECT_EQ(footer.lineCents, c.rows);
    EXPECT_EQ(footer.totalCents, c.total);
    qint64 rowSum = 0;
    for (qsizetype i = 0; i < state.lines.size(); ++i) {
      const CartLine& line = state.lines[i];
      const qint64 unit = posLineUnitCents(line);
      // A row's unit price times its quantity is its line (before the line's own discount, shown beside it).
      const qint64 undiscounted = posLineAmountCents(line.copyWith({.clearDiscount = true}));
      EXPECT_EQ(unit * std::llround(line.quantity), undiscounted) << line.product.name.toStdString();
      if (!line.discountPercent && !line.discountAmount) {
        EXPECT_EQ(undiscounted, footer.lineCents[static_cast<size_t>(i)]);
      }
      if (!line.foodOptions) {
        EXPECT_EQ(line.product.posDisplayPrice(), formatCents(unit)) << "the tile is what a unit adds";
      }
      rowSum += footer.lineCents[static_cast<size_t>(i)];
    }
    EXPECT_EQ(rowSum, footer.totalCents);

    const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
    ASSERT_TRUE(result.success) << result.toastText().toStdString();
    const backend::Json* stored = invoice(*result.invoiceId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(storedCents(*stored, "total"), footer.totalCents);
    EXPECT_EQ(storedCents(*stored, "total_vat"), footer.taxCents);
    EXPECT_EQ(storedCents(*stored, "subtotal"), footer.subtotalCents);
    const backend::Json& items = stored->value("items", backend::Json());
    ASSERT_TRUE(items.is_array() && items.size() == c.rows.size()) << stored->dump();
    qint64 itemVat = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(storedCents(items[i], "total"), c.rows[i]) << items[i].dump();
      itemVat += storedCents(items[i], "vat_amount");
    }
    EXPECT_EQ(itemVat, footer.taxCents) << "the lines' VAT is the invoice's";

    // The receipt the back end lays out for the invoice.
    const Json receipt = runTask(container().read(invoicesApiProvider)->fetchPrintJson(*result.invoiceId, "1"));
    QStringList receiptLines;
    QStringList receiptTotals;
    for (const Json& block : receipt.value("blocks", Json::array())) {
      if (block.value("type", "") == "table") {
        for (const Json& row : block["rows"]) receiptLines << QString::fromStdString(row["cells"].back().value("text", ""));
      }
      if (block.value("type", "") == "totals") {
        for (const Json& row : block["rows"]) receiptTotals << QString::fromStdString(row.value("value", ""));
      }
    }
    QStringList rowTexts;
    for (qint64 cents : c.rows) rowTexts << QStringLiteral("SAR ") + formatCents(cents);
    EXPECT_EQ(receiptLines, rowTexts);
    EXPECT_EQ(receiptTotals, (QStringList{QStringLiteral("SAR ") + formatCents(footer.subtotalCents),
                                          QStringLiteral("SAR ") + formatCents(footer.taxCents),
                                          QStringLiteral("SAR ") + formatCents(footer.totalCents)}));
    waitForBackgroundWork();
  }
}

}  // namespace
}  // namespace orvo::test
