// A whole sale on the classic selling screen against the local back end and fake thermal printers: the
// cashier taps products, changes a quantity and pays cash.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "backend/routes/invoice_answer_faults.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "support/esc_pos_decoder.h"
#include "selling_screen_harness.h"

namespace orvo {
namespace {

class ClassicSale : public test::SellingScreenHarness {};

bool holdsDrawerPulse(const QByteArray& job) {
  return job.startsWith(QByteArray("\x1b\x70", 2)) && job.size() <= 16;
}

TEST_F(ClassicSale, ThreeProductsAQuantityAndCash) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  // A take-away order: no table to choose, and the kitchen gets the whole order at once.
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  for (const OrderType& type : container().read(posOrderTypesProvider).activeOrderTypes()) {
    if (!type.requiresTable) {
      container().notifier(posOrderTypesProvider).selectOrderType(type.id);
      break;
    }
  }
  ASSERT_FALSE(container().read(posOrderTypesProvider).showTableButton());
  const std::vector<int> cells = plainProductCells(3);
  ASSERT_EQ(cells.size(), 3u);
  for (int cell : cells) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);

  // The newest line is first; its quantity becomes 2 by typing.
  const CartLine first = container().read(cartProvider).lines.first();
  ORVO_WAIT_TRUE(pos->cartPanel()->quantityEditor(first.id) != nullptr);
  PosCartQtyEditor* editor = pos->cartPanel()->quantityEditor(first.id);
  ORVO_WAIT_TRUE(canTakeClick(editor));
  QTest::mouseDClick(editor, Qt::LeftButton);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("2"));
  QTest::keyClick(editor, Qt::Key_Return);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.first().quantity, 2.0);

  PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
  ASSERT_NE(cash, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);

  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  ORVO_WAIT_TRUE(toastText().startsWith(QStringLiteral("Sale completed (")));
  EXPECT_EQ(PosToast::current()->background(), kPosToastSuccess);
  // The drawer pulse, then the receipt, reach the receipt printer.
  ORVO_WAIT_TRUE_FOR(receiptPrinter_.jobs().size() >= 2, 30000);
  EXPECT_TRUE(holdsDrawerPulse(receiptPrinter_.jobs().first()));
  EXPECT_GT(receiptPrinter_.jobs().last().size(), 200);
  ORVO_WAIT_TRUE_FOR(!kitchenPrinter_.jobs().isEmpty(), 30000);
  test::saveEscPosPreview(receiptPrinter_.jobs().last(), 576, QStringLiteral("classic-sale-receipt"));
  test::saveEscPosPreview(kitchenPrinter_.jobs().first(), 576, QStringLiteral("classic-sale-kitchen-ticket"));
  saveScreenshot(QStringLiteral("classic-sale-after-cash"));
  waitForSalePrinting(1);
}

// The cashier sells one product for cash, then sells the very same cart again and its answer is lost
// (the back end stored it); with the connection back, Cash pressed once more sends nothing before the cashier
// has said whether the invoice found is the sale: never a third invoice.
TEST_F(ClassicSale, AnIdenticalCartWhoseAnswerWasLostIsStoredOnceWhenCashIsPressedAgain) {
  PosClassicScreen* pos = openSellingScreen();
  ASSERT_NE(pos, nullptr);
  ORVO_WAIT_TRUE(!container().read(posOrderTypesProvider).activeOrderTypes().isEmpty());
  selectOrderWithoutTable();
  const std::vector<int> cells = plainProductCells(1);
  ASSERT_EQ(cells.size(), 1u);
  const auto issued = [this] {
    int count = 0;
    for (const backend::Json& row : backend().data().records(QStringLiteral("1"), QStringLiteral("1"),
                                                             QStringLiteral("invoices"))) {
      if (row.value("draft", false) == false) ++count;
    }
    return count;
  };
  const auto payCash = [&] {
    PosTileButton* cash = pos->cartPanel()->payButton(QStringLiteral("cash"));
    ASSERT_NE(cash, nullptr);
    ORVO_WAIT_TRUE(canTakeClick(cash));
    QTest::mouseClick(cash, Qt::LeftButton);
  };
  const int before = issued();

  clickCell(cells.front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  payCash();
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  ORVO_WAIT_TRUE(toastText().startsWith(QStringLiteral("Sale completed (")));
  waitForSalePrinting(1);
  ASSERT_EQ(issued(), before + 1);

  clickCell(cells.front());
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 1);
  PosToast::dismissCurrent();
  backend::loseNextInvoiceAnswer(backend(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("create"),
                                 backend::LostInvoiceAnswer::drop);
  payCash();
  ORVO_WAIT_TRUE_FOR(PosToast::current() && PosToast::current()->background() != kPosToastSuccess, 30000);
  ASSERT_EQ(issued(), before + 2) << "the back end stored the sale whose answer was lost";
  ASSERT_EQ(container().read(cartProvider).lines.size(), 1) << "the cart stays while the answer is unknown";

  // Pressed again, the till looks before it sends anything: the invoice it finds may be the sale, so the cashier
  // is asked (the question itself is walked in ClassicLostAnswer); a resend under the key could store it twice
  // where the back end no longer holds the key. Nothing is sent meanwhile and the record stays.
  PosToast::dismissCurrent();
  payCash();
  ORVO_WAIT_TRUE_FOR(!container().read(posCheckoutProvider)->isBusy(), 30000);
  EXPECT_EQ(issued(), before + 2) << "stored twice";
  EXPECT_EQ(container().read(cartProvider).lines.size(), 1) << "the order stays until the cashier says";
  EXPECT_TRUE(container().read(posCheckoutProvider)->saleInFlight().has_value());
  saveScreenshot(QStringLiteral("classic-sale-lost-answer-asked"));
}

}  // namespace
}  // namespace orvo
