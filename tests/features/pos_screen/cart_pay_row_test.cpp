// The cart's pay buttons stay where the cashier's finger expects them: rows of the cart panel that come
// and go with the order type, the first line or a discount never move them, in both languages, side by
// side and stacked.
#include <gtest/gtest.h>

#include "features/pos/providers/cart_provider.h"
#include "selling_screen_harness.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

struct PayRowCase {
  const char* name;
  const char* language;
  QSize window;
};

class CartPayRow : public test::SellingScreenHarness, public ::testing::WithParamInterface<PayRowCase> {
protected:
  // Where the centre of the cash button is on the window once everything has been laid out.
  QPoint cashCentre(PosClassicScreen* pos) {
    EXPECT_TRUE(test::waitUntilStill(window_.get()));
    PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
    return cash ? cash->mapTo(window_.get(), cash->rect().center()) : QPoint(-1, -1);
  }
  // What a tap at that point of the window reaches.
  QWidget* tapTarget(QPoint at) const { return window_->childAt(at); }
};

TEST_P(CartPayRow, StaysPutWhileTheOrderTypeTheLinesAndTheDiscountChange) {
  const PayRowCase c = GetParam();
  PosClassicScreen* pos = openSellingScreen(QString::fromLatin1(c.language), c.window);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->isStacked(), c.window.width() < 600);
  selectOrderWithoutTable();
  ORVO_WAIT_TRUE(pos->cartPanel()->payButton(QStringLiteral("cash")) != nullptr);
  const QPoint cash = cashCentre(pos);
  ASSERT_EQ(tapTarget(cash), pos->cartPanel()->payButton(QStringLiteral("cash")));

  // The first lines bring the unpaid-bill row.
  const std::vector<int> cells = plainProductCells(2);
  ASSERT_EQ(cells.size(), 2u);
  for (int cell : cells) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  EXPECT_EQ(cashCentre(pos), cash) << "with lines";

  // Each order type: the unpaid-bill row comes and goes with it, a tap on the cash button's place still
  // reaches the cash button.
  for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
    container().notifier(posOrderTypesProvider).selectOrderType(type.id);
    ORVO_WAIT_EQ(pos->cartPanel()->inputs().showDirectUnpaidBillPrint,
                 container().read(posOrderTypesProvider).showDirectUnpaidBillPrint());
    EXPECT_EQ(cashCentre(pos), cash) << type.name.toStdString();
    EXPECT_EQ(tapTarget(cash), pos->cartPanel()->payButton(QStringLiteral("cash"))) << type.name.toStdString();
  }

  // A whole-order discount adds its row to the totals above the pay buttons.
  container().notifier(cartProvider).applyCartDiscount(false, 1.0);
  ORVO_WAIT_TRUE(pos->cartPanel()->inputs().cartDiscountAmount.value_or(0) > 0);
  EXPECT_EQ(cashCentre(pos), cash) << "with a discount";
  saveScreenshot(QStringLiteral("cart-pay-row-") + QString::fromLatin1(c.name));

  container().notifier(cartProvider).voidOrder();
  ORVO_WAIT_TRUE(pos->cartPanel()->inputs().lines.isEmpty());
  EXPECT_EQ(cashCentre(pos), cash) << "after the void";
  EXPECT_EQ(tapTarget(cash), pos->cartPanel()->payButton(QStringLiteral("cash")));
}

INSTANTIATE_TEST_SUITE_P(Windows, CartPayRow,
                         ::testing::Values(PayRowCase{"en_1280x800", "en", {1280, 800}},
                                           PayRowCase{"ar_1024x600", "ar", {1024, 600}},
                                           PayRowCase{"en_stacked_599x800", "en", {599, 800}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo
