// The classic screen's cart footer with a whole-order discount, against the invoice the local back end
// stores when the cashier pays: the footer showed what the invoice carries, and its rows add up.
#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>

#include "features/pos/providers/cart_provider.h"
#include "platform/ui/elided_label.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

class CartFooter : public test::SellingScreenHarness, public ::testing::WithParamInterface<const char*> {
protected:
  // The label is looked up on every call, so the text is the current one. A missing screen or
  // label gives an empty string.
  QString footerText(const char* name) const {
    auto* label = screen() ? screen()->cartPanel()->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QString();
  }
  // A footer amount ("-2.78") in halalas.
  qint64 footerCents(const char* name) const { return std::llround(footerText(name).toDouble() * 100); }
};

INSTANTIATE_TEST_SUITE_P(Languages, CartFooter, ::testing::Values("en", "ar"));

// A missing key or a value that is not a number gives -1, so it cannot pass for a stored zero.
qint64 storedCents(const backend::Json& invoice, const char* key) {
  const backend::Json value = invoice.value(key, backend::Json());
  return value.is_number() ? std::llround(value.get<double>() * 100) : -1;
}

// The footer's figures are read before paying and compared in whole halalas with the invoice the
// back end holds afterwards.
TEST_P(CartFooter, AnOrderDiscountShowsTheFiguresOfTheInvoiceThatIsStored) {
  const QString language = QString::fromLatin1(GetParam());
  PosClassicScreen* pos = openSellingScreen(language);
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  const std::vector<int> cells = plainProductCells(3);
  ASSERT_EQ(cells.size(), 3u);
  for (int cell : cells) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);
  container().notifier(cartProvider).applyCartDiscount(true, 10);
  // The discount row must be visible before the figures are read, so that they already include the
  // discount.
  ORVO_WAIT_TRUE(pos->cartPanel()->findChild<QLabel*>(QStringLiteral("posCartDiscount"))->isVisible());
  saveScreenshot(QStringLiteral("classic-cart-order-discount-") + language);

  // All four amounts are taken now, because paying empties the cart.
  const qint64 subtotal = footerCents("posCartSubtotal");
  // The footer shows the discount as a negative amount; the sign is turned so that it compares
  // with the positive figure on the invoice.
  const qint64 discount = -footerCents("posCartDiscount");
  const qint64 tax = footerCents("posCartTax");
  const qint64 total = footerCents("posCartTotal");
  EXPECT_GT(discount, 0);
  // For example, 27.80 less 2.78 plus 3.75 tax is 28.77, in halalas 2780 - 278 + 375 = 2877.
  EXPECT_EQ(subtotal - discount + tax, total);

  PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
  ASSERT_NE(cash, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);
  // The emptied cart is the sign that the sale went through, so the invoices are read only after
  // it.
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);

  const backend::Json& invoices =
      backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
  ASSERT_FALSE(invoices.empty());
  const backend::Json& stored = invoices.back();
  // The stored subtotal is after the discount and the footer's is before it: a footer of 27.80
  // with 2.78 off is stored as 25.02.
  EXPECT_EQ(storedCents(stored, "subtotal"), subtotal - discount);
  EXPECT_EQ(storedCents(stored, "total_discount"), discount);
  EXPECT_EQ(storedCents(stored, "total_vat"), tax);
  EXPECT_EQ(storedCents(stored, "total"), total);
  waitForSalePrinting(1);
}

// A product at 12.50 with VAT (10.869565 without) and an add-on of 2.50 before VAT, as the add-on sheet puts
// it in the cart: its row shows the line as the invoice prices it, 15.38 (12.50 and the add-on's 2.875 with VAT,
// 2.88), as the footer and the stored invoice do, in either language and at either width.
class CartLineAmounts : public test::SellingScreenHarness,
                        public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

// Two languages and two widths make four runs of each test in the suite.
INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, CartLineAmounts,
                         ::testing::Combine(::testing::Values("en", "ar"), ::testing::Values(1024, 1366)));

TEST_P(CartLineAmounts, ALineWithAnAddOnShowsWhatTheInvoiceStores) {
  const auto [language, width] = GetParam();
  PosClassicScreen* pos = openSellingScreen(QLatin1String(language), QSize(width, 768));
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  const std::vector<int> cells = plainProductCells(1);
  ASSERT_EQ(cells.size(), 1u);
  // A copy is changed here, so the grid's product keeps its own prices.
  Product product = *productGrid()->productAtCell(cells[0]);
  product.packagings.clear();
  product.price = 12.5;
  product.priceExclVat = 10.869565;
  product.vatRate = 15;
  CartLineFoodOptions cheese;
  cheese.addons = {InvoiceAddonGroup{.id = 40, .options = {InvoiceAddonOption{.name = QStringLiteral("Cheese"), .price = 2.5}}}};
  cheese.flatAddons = {CartFlatAddon{.name = QStringLiteral("Cheese")}};
  CartNotifier& cart = container().notifier(cartProvider);
  cart.addProductWithOptions(product, std::nullopt, std::nullopt, cheese, std::nullopt, 1, 15, std::nullopt);
  // This replaces the six-decimal price without VAT by the full quotient, so the line starts from
  // exactly 12.50 with VAT.
  cart.updateLinePrice(cart.state().lines.first().id, 12.5 / 1.15, 12.5);

  ElidedLabel* detail = nullptr;
  // The pointer is checked before its text is read, and the lookup repeats until the row shows the
  // new price.
  ORVO_WAIT_TRUE((detail = pos->cartPanel()->findChild<ElidedLabel*>(QStringLiteral("posCartLineDetail"))) != nullptr &&
                 detail->text().contains(QStringLiteral("15.38")));
  EXPECT_FALSE(detail->text().contains(QStringLiteral("15.37")));
  auto* total = pos->cartPanel()->findChild<QLabel*>(QStringLiteral("posCartTotal"));
  ASSERT_NE(total, nullptr);
  // The whole text is compared here, so the total must be the bare number with no currency beside
  // it.
  EXPECT_EQ(total->text(), QStringLiteral("15.38"));
  // Language and width both go into the name, which keeps the four pictures apart.
  saveScreenshot(QStringLiteral("classic-cart-addon-line-%1-%2").arg(QLatin1String(language)).arg(width));

  PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
  ASSERT_NE(cash, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  const backend::Json& invoices =
      backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("invoices"));
  ASSERT_FALSE(invoices.empty());
  // The stored total is compared as 1538 halalas: 12.50 and the add-on's 2.88 make 15.38.
  EXPECT_EQ(storedCents(invoices.back(), "total"), 1538);
  waitForSalePrinting(1);
}

}  // namespace
}  // namespace orvo
