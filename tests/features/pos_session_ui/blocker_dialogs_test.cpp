// The two dialogs that tell what keeps a session from closing: the open invoices with their release and
// pay actions and the close buttons, and the order tabs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "core/models/api_exception.h"
#include "core/utils/money.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/session_ui/pos_session_dialog_entries.h"
#include "session_ui_fixture.h"

namespace orvo::test {
namespace {

// Opens the two session-close dialogs over the fixture's screen and reads from a log which actions
// the buttons of the invoices dialog run. openInvoices() hands that dialog four actions that share
// one Calls object; each writes its log entry and then throws failNext if it is set, so a test
// sets the failure, clicks, and checks the rows, the message and the log. The dialog's result
// arrives through keepResult() in closed_, which stays empty until the dialog has finished. The
// order tabs dialog takes no actions and is checked in both its looks.
struct Calls {
  QStringList log;
  std::exception_ptr failNext;
};

// The entry is logged before the failure is thrown, so failed attempts show in the log too.
// std::exchange empties failNext, which makes exactly one call fail. The parameters are taken by
// value because a coroutine keeps copies of those, whereas a reference could outlive its object.
QCoro::Task<void> rowAction(std::shared_ptr<Calls> calls, QString what, OpenInvoiceBlocker blocker) {
  calls->log << what + QLatin1Char(':') + formatOpenInvoiceBlockerRef(blocker);
  if (auto failure = std::exchange(calls->failNext, nullptr)) std::rethrow_exception(failure);
  co_return;
}

QCoro::Task<void> closeAction(std::shared_ptr<Calls> calls, QString what) {
  calls->log << what;
  if (auto failure = std::exchange(calls->failNext, nullptr)) std::rethrow_exception(failure);
  co_return;
}

// Writes `closed` when the awaited dialog ends. Task and pointer are taken by value, so they live
// in the coroutine's frame while the dialog is open.
QCoro::Task<> keepResult(QCoro::Task<PosCloseSessionOpenInvoicesResult> task, std::shared_ptr<std::optional<bool>> closed) {
  *closed = (co_await std::move(task)).closed;
}

// A draft carries its id twice, as invoiceId and draftInvoiceId; without an id both stay empty.
// For example (31, true, 42.5, "Table 4") gives 31 in both and is logged as `Draft · Table 4`.
OpenInvoiceBlocker blocker(std::optional<qint64> id, bool draft, std::optional<double> amount, const char* ref) {
  OpenInvoiceBlocker b;
  b.invoiceId = id;
  if (draft) b.draftInvoiceId = id;
  b.isDraft = draft;
  b.amount = amount;
  if (ref) b.ref = QString::fromLatin1(ref);
  if (draft) b.irn = QStringLiteral("draft");
  return b;
}

class BlockerDialogsTest : public SessionUiFixture {
protected:
  RunningFlow openInvoices(QList<OpenInvoiceBlocker> rows) {
    PosBlockerRowAction release = [calls = calls_](OpenInvoiceBlocker b) { return rowAction(calls, QStringLiteral("release"), b); };
    PosBlockerRowAction pay = [calls = calls_](OpenInvoiceBlocker b) { return rowAction(calls, QStringLiteral("pay"), b); };
    PosBlockerCloseAction anyway = [calls = calls_] { return closeAction(calls, QStringLiteral("anyway")); };
    PosBlockerCloseAction again = [calls = calls_] { return closeAction(calls, QStringLiteral("again")); };
    // The order is close anyway, pay, release, close again. Within each pair the types are the
    // same, so exchanged arguments would compile and show up just in the log.
    auto dialog = showPosCloseSessionOpenInvoicesDialog(screen_, QStringLiteral("Linked orders are open."), anyway, pay,
                                                        release, again, std::move(rows));
    return start(keepResult(std::move(dialog), closed_));
  }
  PosCloseSessionOpenInvoicesDialog* dialog() { return shown<PosCloseSessionOpenInvoicesDialog>(); }
  QList<QFrame*> rows() {
    QList<QFrame*> shownRows;
    for (QFrame* row : dialog()->findChildren<QFrame*>(QStringLiteral("openInvoiceRow"))) {
      if (row->isVisible()) shownRows << row;
    }
    return shownRows;
  }
  // `row` must be below rows().size(), as value() gives a null frame beyond it. Null comes back
  // when the row has no visible button.
  QPushButton* rowButton(int row) {
    const QList<QFrame*> frames = rows();
    for (QPushButton* b : frames.value(row)->findChildren<QPushButton*>()) {
      if (b->isVisible()) return b;
    }
    return nullptr;
  }

  std::shared_ptr<Calls> calls_ = std::make_shared<Calls>();
  std::shared_ptr<std::optional<bool>> closed_ = std::make_shared<std::optional<bool>>();
};

TEST_F(BlockerDialogsTest, EachRowOffersWhatCanBeDoneWithIt) {
  const RunningFlow flow = openInvoices({
      blocker(31, true, 42.5, "Table 4"),      // a draft: release
      blocker(32, false, 18, "INV-1005"),     // unpaid: pay
      blocker(std::nullopt, true, 0, nullptr),  // a draft without an id: nothing to act on
      blocker(std::nullopt, false, -3, nullptr),  // nothing to pay it by
  });
  ORVO_WAIT_TRUE(dialog() != nullptr);
  ORVO_WAIT_EQ(rows().size(), 4);
  EXPECT_EQ(rowButton(0)->text(), tr(QStringLiteral("pos.session.open_invoices_release")));
  EXPECT_EQ(rowButton(0)->property("variant").toString(), QStringLiteral("outlineDanger"));
  EXPECT_EQ(rowButton(1)->text(), tr(QStringLiteral("pos.session.open_invoices_pay")));
  EXPECT_EQ(rowButton(2), nullptr);
  EXPECT_EQ(rowButton(3), nullptr);
  // Collects texts so that a missing label gives an empty list, which is how rows without an
  // amount are told.
  const auto amounts = [this](int row) {
    QStringList texts;
    for (QLabel* label : rows().value(row)->findChildren<QLabel*>(QStringLiteral("openInvoiceAmount"))) texts << label->text();
    return texts;
  };
  EXPECT_EQ(amounts(0), QStringList{formatSar(42.5)});
  EXPECT_TRUE(amounts(2).isEmpty()) << "no amount line for 0";
  EXPECT_TRUE(amounts(3).isEmpty()) << "nor for a negative amount";
  auto* close = shown<QPushButton>(QStringLiteral("openInvoicesClose"));
  EXPECT_EQ(close->text(), tr(QStringLiteral("pos.session.open_invoices_close_anyway")));
  EXPECT_EQ(close->property("variant").toString(), QStringLiteral("danger"));

  // A tap outside does not close it.
  QTest::mouseClick(window_.get(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(runUntilIdle());
  EXPECT_FALSE(flow.done());
  click(shown<QPushButton>(QStringLiteral("openInvoicesBack")));
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*closed_, false);
  EXPECT_TRUE(calls_->log.isEmpty());
}

TEST_F(BlockerDialogsTest, SettledRowsGoAndTheCloseTurnsGreen) {
  const RunningFlow flow = openInvoices({blocker(31, true, 42.5, "Table 4"), blocker(32, false, 18, "INV-1005")});
  ORVO_WAIT_TRUE(dialog() != nullptr);

  // A failed payment keeps its row and says why.
  calls_->failNext = std::make_exception_ptr(ApiException(QStringLiteral("Payment cancelled.")));
  click(rowButton(1));
  ORVO_WAIT_EQ(dialog()->errorText(), QStringLiteral("Payment cancelled."));
  EXPECT_EQ(dialog()->rows().size(), 2);

  // A release whose passcode was refused released nothing: the row stays, without a message.
  calls_->failNext = std::make_exception_ptr(PosBlockerActionDeclined());
  click(rowButton(0));
  // There is no message to wait for here, so the end of the action is seen by the dialog leaving
  // its busy state. The empty text also shows that `Payment cancelled.` from the first attempt was
  // cleared.
  ORVO_WAIT_TRUE(!dialog()->isBusy());
  EXPECT_EQ(dialog()->rows().size(), 2);
  EXPECT_TRUE(dialog()->errorText().isEmpty());

  // A release that completes settles its row.
  click(rowButton(0));
  ORVO_WAIT_EQ(dialog()->rows().size(), 1);
  EXPECT_TRUE(dialog()->errorText().isEmpty());
  // With the draft gone the unpaid invoice has moved to index 0, so the same call now presses its
  // pay button.
  click(rowButton(0));
  ORVO_WAIT_EQ(dialog()->rows().size(), 0);
  EXPECT_EQ(calls_->log, (QStringList{QStringLiteral("pay:INV-1005"), QStringLiteral("release:Draft · Table 4"),
                                      QStringLiteral("release:Draft · Table 4"), QStringLiteral("pay:INV-1005")}));
  ORVO_WAIT_TRUE(shown<QLabel>(QStringLiteral("openInvoicesEmpty")) != nullptr);
  auto* close = shown<QPushButton>(QStringLiteral("openInvoicesClose"));
  EXPECT_EQ(close->text(), tr(QStringLiteral("pos.session.close_action")));
  EXPECT_EQ(close->property("variant").toString(), QStringLiteral("success"));

  // Closing again is refused once, then goes through.
  calls_->failNext = std::make_exception_ptr(
      CashierSessionCloseBlockedException(QStringLiteral("Another order was opened meanwhile."), {}));
  click(close);
  ORVO_WAIT_EQ(dialog()->errorText(), QStringLiteral("Another order was opened meanwhile."));
  EXPECT_FALSE(flow.done());
  click(close);
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*closed_, true);
  // mid(4) skips the row entries. Both presses ran `again`, the action for closing once no rows
  // are left, and `anyway` did not run.
  EXPECT_EQ(calls_->log.mid(4), (QStringList{QStringLiteral("again"), QStringLiteral("again")}));
}

TEST_F(BlockerDialogsTest, TheOrderTabsAreListed) {
  PosOrderTabSnapshot withOrder = emptyOrderTabSnapshot();
  CartLine line;
  line.id = QStringLiteral("1");
  line.quantity = 2;
  line.product.name = QStringLiteral("Tea");
  withOrder.lines = {line};
  // The first tab holds an order and is not the live one, the second is live and empty, so the two
  // properties are each checked on the row that has it.
  const std::vector<OrderTabCloseBlocker> blockers{{1, false, withOrder}, {2, true, emptyOrderTabSnapshot()}};
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "classic");
    const RunningFlow flow = start(showPosCloseSessionOrderTabsDialog(screen_, blockers, modern));
    ORVO_WAIT_TRUE(shown<QWidget>(QStringLiteral("orderTabsDialog")) != nullptr);
    EXPECT_EQ(shown<QLabel>(QStringLiteral("orderTabsMessage"))->text(),
              tr(QStringLiteral("pos.session.order_tabs_message"), {{QStringLiteral("count"), QStringLiteral("2")}}));
    const QList<QFrame*> rows = shown<QWidget>(QStringLiteral("orderTabsDialog"))->findChildren<QFrame*>(QStringLiteral("orderTabRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("orderTabTitle"))->text(), formatOrderTabCloseBlockerTitle(blockers[0]));
    EXPECT_TRUE(rows[0]->property("hasOrder").toBool());
    EXPECT_TRUE(rows[1]->property("live").toBool());
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("orderTabTitle"))->property("role").toString(), QStringLiteral("accent"));
    // The modern look is dismissed by the footer's primary button, the classic one by its cancel
    // button.
    click(modern ? shown<PosDialogFooter>()->primaryButton() : shown<PosDialogFooter>()->cancelButton());
    ORVO_WAIT_TRUE(flow.done());
    // The next look opens on the same screen, so the old dialog must be gone or shown() might find
    // it instead.
    ORVO_WAIT_EQ(dialogsOpen(), 0);
  }
}

}  // namespace
}  // namespace orvo::test
