// Closing the cashier session after a day of real sales against the local back end: a sale kept open and a
// table's draft keep it open, a cash refund leaves its drawer, and the close walks past its blockers by
// paying, releasing and closing anyway.
#include <gtest/gtest.h>

#include "checkout_fixture.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/invoices_api.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_close_blockers.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

class ShownView final : public PosViewContext {
public:
  bool isMounted() const override { return true; }
  QWidget* widget() const override { return nullptr; }
  void showNotification(const QString&, PosNotificationKind) override {}
};

class CheckoutSessionCloseTest : public CheckoutFixture {
protected:
  // Terminal 1 of the demo branch is this device's, with a session opened on it with 100 in the drawer;
  // the branch takes cash only.
  void SetUp() override {
    CheckoutFixture::SetUp();
    if (HasFatalFailure()) return;
    backend().data().records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("payment_methods")) =
        backend::Json::array({{{"id", 1}, {"method", "cash"}, {"name", "cash"}}});
    runTask(container().notifier(posPaymentMethodsProvider).refreshFromApi());
    container().read(posOperationalStorageProvider)
        ->setTerminal(QStringLiteral("1"), QStringLiteral("1"),
                      TerminalRecord{1, QStringLiteral("Front Counter"), QStringLiteral("demo-front-counter")});
    const CashierSession opened = runTask(container().read(cashierSessionsApiProvider)->open(std::nullopt, 1, 100));
    runTask(container().notifier(posSessionProvider).applySession(opened));
    sessionId_ = opened.id;
  }

  QString sell(const Product& product, const QString& status = QStringLiteral("close")) {
    selectOrderType(QStringLiteral("2"));
    cart().addProduct(product);
    const PosCheckoutResult sold =
        runTask(checkout().completeSale(QStringLiteral("cash"), {.paymentStatus = status}));
    EXPECT_TRUE(sold.success) << sold.toastText().toStdString();
    waitForBackgroundWork();
    return sold.invoiceId.value_or(QString());
  }

  // The close refused: the blockers it named.
  QList<OpenInvoiceBlocker> refusedClose(double counted) {
    try {
      runTask(container().notifier(posSessionProvider).closeSession(counted));
    } catch (const CashierSessionCloseBlockedException& refused) {
      return refused.blockers();
    }
    ADD_FAILURE() << "the close was not refused";
    return {};
  }

  // A tea for the table saved as its running order; the draft's id.
  QString saveTableDraft(const QString& tableId) {
    selectOrderType(QStringLiteral("1"));
    container().notifier(posOrderTypesProvider).selectTable(table(tableId));
    cart().addProduct(tea());
    EXPECT_TRUE(runTask(checkout().saveDraft()).success);
    waitForBackgroundWork();
    return QString::number(invoices().back().value("id", qint64(0)));
  }

  QString sessionId_;
};

TEST_F(CheckoutSessionCloseTest, TheCloseWalksPastItsBlockersAndCountsTheRefund) {
  // Tea 11.50 and cake 9.00, paid in cash; water 2 kept open; a tea at each of two tables saved as drafts.
  const QString paid = sell(tea());
  sell(cake());
  const QString keptOpen = sell(water(), QStringLiteral("open"));
  const QString released = saveTableDraft(QStringLiteral("3"));
  const QString held = saveTableDraft(QStringLiteral("4"));

  // The tea goes back in cash, as the invoice actions send it.
  const InvoiceRecord sold = runTask(container().read(invoicesApiProvider)->getInvoice(paid));
  const PosSessionInfo info = container().read(posSessionProvider).info;
  runTask(container().read(invoicesApiProvider)
              ->returnInvoice(paid, buildInvoiceReturnBody(1, 1, QStringLiteral("restock"), sold.raw,
                                                           info.cashierSessionId, info.terminalId,
                                                           QDate::currentDate())));
  const orvo::Json totals = runTask(container().read(cashierSessionsApiProvider)->fetchSession(sessionId_)).raw;
  EXPECT_EQ(totals.value("cash_refunds", orvo::Json()), 11.5);
  EXPECT_EQ(totals.value("expected_cash", orvo::Json()), 109.0) << "100 + 11.50 + 9.00 - 11.50";

  // Refused for the sale kept open and the two tables' drafts.
  QList<OpenInvoiceBlocker> blockers = refusedClose(109);
  ASSERT_EQ(blockers.size(), 3);
  EXPECT_EQ(resolveOpenInvoiceBlockerId(blockers[0]), keptOpen.toLongLong());
  EXPECT_TRUE(canPayOpenInvoiceBlocker(blockers[0]));
  EXPECT_EQ(blockers[0].amount, 2.0);
  for (int i : {1, 2}) {
    EXPECT_TRUE(isDraftOpenInvoiceBlocker(blockers[i]));
    EXPECT_TRUE(canReleaseOpenInvoiceBlocker(blockers[i]));
    EXPECT_EQ(resolveOpenInvoiceBlockerId(blockers[i]), (i == 1 ? released : held).toLongLong());
  }

  // Paid in cash, the open sale blocks no more and its cash is expected; released from its table (saved
  // again as a parked cart, no longer the session's), the first draft neither.
  runTask(payOpenInvoiceBlockerRow(std::make_shared<ShownView>(), container(), blockers[0]));
  EXPECT_EQ(invoice(keptOpen)->value("payment_status", backend::Json()), "close");
  runTask(releaseOpenInvoiceBlockerRow(container(), blockers[1]));
  EXPECT_TRUE(invoice(released)->value("tag_id", backend::Json()).is_null());
  blockers = refusedClose(111);
  ASSERT_EQ(blockers.size(), 1);
  EXPECT_EQ(resolveOpenInvoiceBlockerId(blockers[0]), held.toLongLong());

  // Closed anyway.
  backend().clearRequests();
  runTask(container().notifier(posSessionProvider).closeSession(111, true));
  const auto closes = requestsTo(QStringLiteral("cashier-sessions/") + sessionId_ + QStringLiteral("/close"));
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].json->value("confirm", backend::Json()), true);
  EXPECT_FALSE(container().read(posSessionProvider).info.isOpen);
  const backend::Json* closed =
      backend().data().findRecord(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("cashier_sessions"), sessionId_);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->value("status", backend::Json()), "closed");
  EXPECT_EQ(closed->value("expected_cash", backend::Json()), 111.0);
  EXPECT_EQ(closed->value("difference", backend::Json()), 0.0);
}

}  // namespace
}  // namespace orvo::test
