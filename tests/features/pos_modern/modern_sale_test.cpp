// A whole sale on the modern selling screen against the local back end and fake thermal printers, and
// the payment choices around it.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "features/pos/modern/pos_modern_cart_panel.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "support/esc_pos_decoder.h"
#include "modern_screen_harness.h"

namespace orvo {
namespace {

// Drives cash sales from a click on the product grid to the bytes that reach the fake printers.
// The tests here fill the cart through grid cells, press the cash button and take the emptied cart
// as the sign that the sale went through. Printing is waited for separately, because its jobs can
// arrive after the cart has cleared. The printed bytes are then judged by size, leading command or
// decoded picture, and the back end's request count shows whether a sale was sent once.
const QString kInvoicesPattern = QStringLiteral("/api/pos/v1/companies/{c}/branches/{b}/invoices");

class ModernSale : public test::ModernScreenHarness {};

// ESC p is the ESC/POS command that opens a cash drawer. The size limit tells a bare pulse,
// normally five bytes, from a receipt that merely begins with one.
bool holdsDrawerPulse(const QByteArray& job) { return job.startsWith(QByteArray("\x1b\x70", 2)) && job.size() <= 16; }

TEST_F(ModernSale, ThreeProductsAPlusAndCash) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  ASSERT_FALSE(container().read(posOrderTypesProvider).showTableButton());
  const std::vector<int> cells = plainProductCells(3);
  ASSERT_EQ(cells.size(), 3u);
  for (int cell : cells) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 3);

  const CartLine first = container().read(cartProvider).lines.first();
  // The cart's data changes before its widgets have to follow, so the line's control is awaited
  // before it is dereferenced.
  ORVO_WAIT_TRUE(cart()->quantityControl(first.id) != nullptr);
  PosTileButton* plus = cart()->quantityControl(first.id)->plus();
  ORVO_WAIT_TRUE(canTakeClick(plus));
  QTest::mouseClick(plus, Qt::LeftButton);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.first().quantity, 2.0);
  saveScreenshot(QStringLiteral("modern-sale-before-cash"));

  PosTileButton* cash = cart()->methodButton(QStringLiteral("cash"));
  ASSERT_NE(cash, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);

  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  ORVO_WAIT_TRUE(!toasts().isEmpty() && toasts().last().startsWith(QStringLiteral("Sale completed (")));
  // The error flags run parallel to the messages, so the last flag belongs to the completion toast
  // just matched.
  EXPECT_FALSE(PosModernToastStack::of(pos)->errors().last());
  // Two jobs are expected on this printer: the drawer pulse first, the receipt last.
  ORVO_WAIT_TRUE_FOR(receiptPrinter_.jobs().size() >= 2, 30000);
  EXPECT_TRUE(holdsDrawerPulse(receiptPrinter_.jobs().first()));
  EXPECT_GT(receiptPrinter_.jobs().last().size(), 200);
  test::saveEscPosPreview(receiptPrinter_.jobs().last(), 576, QStringLiteral("modern-sale-receipt"));
  saveScreenshot(QStringLiteral("modern-sale-after-cash"));
  waitForSalePrinting(1);
}

// The branch's "HTML receipt" template has no blocks, only HTML: the sale's receipt prints that page as
// the settings preview shows it, not a blank slip.
TEST_F(ModernSale, TheHtmlReceiptTemplatePrintsTheReceiptItPreviews) {
  PosModernScreen* pos = openModernScreen(QStringLiteral("en"), {1280, 800}, [](AppSettings& settings) {
    settings.receiptPosTemplateId = QStringLiteral("5");
  });
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  PosTileButton* cash = cart()->methodButton(QStringLiteral("cash"));
  ASSERT_NE(cash, nullptr);
  ORVO_WAIT_TRUE(canTakeClick(cash));
  QTest::mouseClick(cash, Qt::LeftButton);
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  waitForSalePrinting(1);
  ORVO_WAIT_TRUE_FOR(receiptPrinter_.jobs().size() >= 2, 30000);
  EXPECT_FALSE(PosModernToastStack::of(pos)->errors().contains(true)) << toasts().join(QStringLiteral(" | ")).toStdString();
  const QByteArray receipt = receiptPrinter_.jobs().last();
  const test::EscPosDecoded decoded = test::decodeEscPos(receipt, 576);
  EXPECT_GT(receipt.size(), 2000) << "a blank slip";
  EXPECT_GE(decoded.rasters, 1);
  EXPECT_EQ(decoded.cuts, 1);
  // Print on the page: the title, the number, the items and the total, each a run of inked rows.
  int lines = 0;
  qint64 black = 0;
  bool inLine = false;
  // A line is counted where an inked row follows a blank one. Rows with 0, 3, 5, 0 and 2 dark
  // pixels give two lines and ten black pixels.
  for (int y = 0; y < decoded.page.height(); ++y) {
    int inked = 0;
    for (int x = 0; x < decoded.page.width(); ++x) inked += qGray(decoded.page.pixel(x, y)) < 128 ? 1 : 0;
    black += inked;
    if (inked > 0 && !inLine) ++lines;
    inLine = inked > 0;
  }
  EXPECT_GE(lines, 6);
  // The width is widened before multiplying, so the pixel count of a long page cannot overflow an
  // int.
  EXPECT_GT(static_cast<double>(black) / (static_cast<qint64>(decoded.page.width()) * decoded.page.height()), 0.01);
  test::saveEscPosPreview(receipt, 576, QStringLiteral("modern-sale-html-receipt"));
}

TEST_F(ModernSale, ADoubleTapOnCashMakesOneRequest) {
  PosModernScreen* pos = openModernScreen();
  ASSERT_NE(pos, nullptr);
  selectOrderWithoutTable();
  for (int cell : plainProductCells(2)) clickCell(cell);
  ORVO_WAIT_EQ(container().read(cartProvider).lines.size(), 2);
  // The slow answer holds the first request open while the second click and the busy checks
  // happen.
  backend().setDelay("POST", kInvoicesPattern, 800);
  PosTileButton* cash = cart()->methodButton(QStringLiteral("cash"));
  ORVO_WAIT_TRUE(canTakeClick(cash));
  const int before = requestCount("POST", QStringLiteral("/invoices"));
  QTest::mouseClick(cash, Qt::LeftButton);
  QTest::mouseClick(cash, Qt::LeftButton);
  EXPECT_TRUE(pos->actions()->checkoutBusy());
  // While the run is busy every payment button spins and takes no tap.
  ORVO_WAIT_TRUE(cash->isBusy() && !cash->isEnabled());
  // This call bypasses the disabled buttons, so the actions object itself must refuse a second
  // payment during a run.
  pos->actions()->payWithMethod(QStringLiteral("card"));
  ORVO_WAIT_TRUE_FOR(container().read(cartProvider).lines.isEmpty(), 15000);
  // Requests are counted only once the run has ended, so one sent late in it is included.
  ORVO_WAIT_TRUE(!pos->actions()->checkoutBusy());
  EXPECT_EQ(requestCount("POST", QStringLiteral("/invoices")) - before, 1);
  backend().setDelay("POST", kInvoicesPattern, 0);
  waitForSalePrinting(1);
}

}  // namespace
}  // namespace orvo
