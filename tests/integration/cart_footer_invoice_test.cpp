// The cart footer against the invoice the local back end stores for the same cart: for carts with and
// without line and order discounts, the footer's subtotal, discount, tax and total are the invoice's, and
// the footer's rows add up.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "checkout_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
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
    enableJobs(false, false);
    container().read(posOperationalStorageProvider)
        ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                      TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
    const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(1, 1, 200));
    runTask(container().notifier(posSessionProvider).applySession(opened));
    selectOrderType(QStringLiteral("2"));
  }

public:
  // The id of the line of that product.
  QString lineOf(const Product& product) {
    for (const CartLine& line : container().read(cartProvider).lines) {
      if (line.product.id == product.id) return line.id;
    }
    ADD_FAILURE() << "no line of " << product.name.toStdString();
    return {};
  }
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
       2983, 273, 379, 3089},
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

// A product at 12.50 with VAT (10.869565 without) and an add-on of 2.50 before VAT, chosen in the add-on
// sheet: the sheet, the cart's row, the footer and the invoice the back end stores all say 15.37 (13.369565
// with 15 % is 15.37499975), where the row and the sheet once said 15.38 from 12.50 + 2.875.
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
  EXPECT_EQ(sheet.lineTotalCents(), 1537);
  EXPECT_EQ(footer.lineCents, std::vector<qint64>{1537});
  EXPECT_EQ(posLineUnitCents(state.lines[0]), 1537);
  EXPECT_EQ(footer.totalCents, 1537);

  const PosCheckoutResult result = runTask(checkout().completeSale(QStringLiteral("cash")));
  ASSERT_TRUE(result.success) << result.toastText().toStdString();
  const backend::Json* stored = invoice(*result.invoiceId);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(storedCents(*stored, "total"), 1537);
  const backend::Json& lines = stored->value("items", stored->value("lines", backend::Json()));
  ASSERT_TRUE(lines.is_array() && lines.size() == 1) << stored->dump();
  EXPECT_EQ(storedCents(lines[0], "total"), 1537);
  waitForBackgroundWork();
}

}  // namespace
}  // namespace orvo::test
