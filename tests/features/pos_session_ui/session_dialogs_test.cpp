// The open- and close-session dialogs on their own, with steps the test gives: the amount rule, the shift
// choice, how a close ends (done, blocked with the typed amount, a failure kept in the dialog) and what a
// dismissal answers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QToolButton>

#include "core/models/api_exception.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "platform/async/next_signal.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/session_ui/pos_session_dialog_entries.h"
#include "session_ui_fixture.h"

namespace orvo::test {
namespace {

// What the steps were called with. The tests and the steps share it through a shared_ptr, so a
// step that outlives its dialog can still write to it. An empty failWith lets the step succeed;
// setting it changes the next call, even in a dialog already open.
struct StepLog {
  QList<double> amounts;
  QList<std::optional<QString>> shifts;
  std::exception_ptr failWith;
};

QCoro::Task<void> recordOpen(std::shared_ptr<StepLog> log, double amount, std::optional<QString> shift) {
  // Recorded before the failure is thrown, so a refused call is in the log too. An empty log
  // therefore means that the dialog never called the step.
  log->amounts << amount;
  log->shifts << shift;
  if (log->failWith) std::rethrow_exception(log->failWith);
  co_return;
}

QCoro::Task<void> recordClose(std::shared_ptr<StepLog> log, double amount) {
  log->amounts << amount;
  if (log->failWith) std::rethrow_exception(log->failWith);
  co_return;
}

// A step that waits for the gate to be renamed before it does its work (records the amount).
QCoro::Task<void> gatedStep(QPointer<QObject> gate, std::shared_ptr<StepLog> log, double amount) {
  // Qt emits objectNameChanged only when the name really changes, so the gate must start without
  // the name it is given later. The step has to be waiting here before that happens, or it would
  // miss the signal and never end.
  co_await nextSignal(gate.data(), &QObject::objectNameChanged);
  log->amounts << amount;
}

// The throw happens inside the coroutine, so calling the loader doesn't throw: the failure reaches
// the dialog when it awaits the task, as a failed request would.
QCoro::Task<QList<BusinessShift>> shiftsOf(QList<BusinessShift> shifts, bool fail) {
  if (fail) throw ApiException(QStringLiteral("Failed to load business shifts."));
  co_return shifts;
}

// Keeps a dialog's answer where the test can read it after the flow is done. The optional stays
// empty until then, which tells "not answered yet" from an answer of false.
template <typename T>
QCoro::Task<> keepValue(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
  *out = co_await std::move(task);
}

BusinessShift shift(const char* id, const char* name) {
  BusinessShift s;
  s.id = QString::fromLatin1(id);
  s.name = QString::fromLatin1(name);
  return s;
}

class SessionDialogsTest : public SessionUiFixture {
protected:
  RunningFlow openDialog(bool modern, QList<BusinessShift> shifts = {}, bool shiftsFail = false) {
    PosShiftLoader loader = [shifts, shiftsFail] { return shiftsOf(shifts, shiftsFail); };
    // The log is captured as its own shared_ptr and not through the fixture, so the step holds on
    // to it for as long as it needs.
    PosOpenSessionStep open = [log = log_](double amount, std::optional<QString> shift) {
      return recordOpen(log, amount, std::move(shift));
    };
    auto shownDialog = modern ? showPosModernOpenSessionDialog(screen_, loader, open, QStringLiteral("Front Counter"))
                              : showPosOpenSessionDialog(screen_, loader, open, QStringLiteral("Front Counter"));
    // The answer is in *opened_ once the flow is done; until then it holds nothing or the answer
    // of an earlier dialog.
    return start(keepValue(std::move(shownDialog), opened_));
  }
  RunningFlow closeDialog(bool modern) {
    PosCloseSessionStep close = [log = log_](double amount) { return recordClose(log, amount); };
    auto shownDialog = modern ? showPosModernCloseSessionDialog(screen_, close) : showPosCloseSessionDialog(screen_, close);
    return start(keepValue(std::move(shownDialog), outcome_));
  }
  // The confirm button of either look.
  QPushButton* confirm() {
    // The modern dialogs name their confirm buttons, the classic ones have theirs in the shared
    // footer. The named ones are tried first, and with no dialog open the result is null.
    if (auto* modern = shown<QPushButton>(QStringLiteral("openSessionConfirm"))) return modern;
    if (auto* modern = shown<QPushButton>(QStringLiteral("closeSessionConfirm"))) return modern;
    auto* footer = shown<PosDialogFooter>();
    return footer ? footer->primaryButton() : nullptr;
  }

  std::shared_ptr<StepLog> log_ = std::make_shared<StepLog>();
  std::shared_ptr<std::optional<bool>> opened_ = std::make_shared<std::optional<bool>>();
  // Read as **outcome_: the first star goes through the shared_ptr, the second through the
  // optional, which must hold an answer by then. That is why the tests wait for flow.done() first.
  std::shared_ptr<std::optional<CloseSessionDialogOutcome>> outcome_ =
      std::make_shared<std::optional<CloseSessionDialogOutcome>>();
};

TEST_F(SessionDialogsTest, TheAmountRule) {
  const struct {
    const char* text;
    std::optional<double> amount;  // none: refused
  } cases[] = {
      {nullptr, 0.0},  // the field as it starts, "0"
      {"12.50", 12.5},
      {"1,250.50", 1250.5},  // commas set programmatically are dropped
      {" 7 ", 7.0},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const bool modern : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(modern ? "modern " : "classic ") + (c.text ? c.text : "untouched"));
      // All 14 rounds (seven texts in two looks) share one fixture, so the log and the outcome are
      // emptied; otherwise the result of the round before could pass for this one.
      log_->amounts.clear();
      *outcome_ = std::nullopt;
      const RunningFlow flow = closeDialog(modern);
      ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
      auto* dialog = shown<PosCloseSessionDialog>();
      // A null text leaves the field alone, which is how the starting "0" is tested. The others
      // are set directly and not typed, so characters that typing would drop, such as the comma in
      // "1,250.50", reach the amount rule.
      if (c.text) dialog->amountField()->setText(QString::fromLatin1(c.text));
      click(confirm());
      if (c.amount) {
        ORVO_WAIT_TRUE(flow.done());
        EXPECT_TRUE(std::holds_alternative<CloseSessionDialogSuccess>(**outcome_));
        EXPECT_EQ(log_->amounts, QList<double>{*c.amount});
      } else {
        // There is nothing to wait for here: the amount is refused within the click, before the
        // step is called. So the log stays empty, the dialog isn't busy, and it has to be
        // cancelled to end the flow.
        EXPECT_EQ(dialog->errorText(), tr(QStringLiteral("pos.session.counted_cash_invalid")));
        EXPECT_TRUE(log_->amounts.isEmpty());
        EXPECT_FALSE(dialog->isBusy());
        click(modern ? shown<QPushButton>(QStringLiteral("closeSessionCancel")) : shown<PosDialogFooter>()->cancelButton());
        ORVO_WAIT_TRUE(flow.done());
        EXPECT_TRUE(std::holds_alternative<CloseSessionDialogCancelled>(**outcome_));
      }
      // The next round looks its dialog up by type, so this one must be gone first.
      ORVO_WAIT_EQ(dialogsOpen(), 0);
    }
  }
}

TEST_F(SessionDialogsTest, TypingKeepsDigitsAndThePointOnly) {
  const RunningFlow flow = openDialog(false);
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  QLineEdit* field = shown<PosOpenSessionDialog>()->amountField();
  // Selected so that the first key replaces the starting "0".
  field->selectAll();
  // Sent as key presses, unlike setText elsewhere, to go through the typing filter: "a", "-" and
  // "," are dropped from "1a5-0,.5", which leaves "150.5".
  QTest::keyClicks(field, QStringLiteral("1a5-0,.5"));
  EXPECT_EQ(field->text(), QStringLiteral("150.5"));
  click(shown<PosDialogFooter>()->cancelButton());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*opened_, false);
}

TEST_F(SessionDialogsTest, TheShiftChoice) {
  const QList<BusinessShift> shifts{shift("1", "Morning"), shift("2", "Evening")};
  const struct {
    const char* name;
    QList<BusinessShift> shifts;
    bool fail;
    bool modern;
    std::optional<QString> pick;  // chosen before the automatic choice is picked again
    bool backToAuto;
    // What the step must receive. None stands for the automatic choice, which is also what is sent
    // when there are no shifts or their load failed.
    std::optional<QString> sent;
  } cases[] = {
      {"no shifts", {}, false, false, std::nullopt, false, std::nullopt},
      {"a failed load", shifts, true, false, std::nullopt, false, std::nullopt},
      {"a shift from the drop-down", shifts, false, false, QStringLiteral("2"), false, QStringLiteral("2")},
      {"a shift and the automatic one again", shifts, false, false, QStringLiteral("2"), true, std::nullopt},
      {"a chip", shifts, false, true, QStringLiteral("1"), false, QStringLiteral("1")},
      {"a chip and the automatic chip again", shifts, false, true, QStringLiteral("1"), true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_->shifts.clear();
    const RunningFlow flow = openDialog(c.modern, c.shifts, c.fail);
    ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
    auto* dialog = shown<PosOpenSessionDialog>();
    ORVO_WAIT_TRUE(!dialog->isLoadingShifts());
    // The failed load is given a filled list as well, so it is the failure and not an empty list
    // that hides the choice there. Exactly one of the two controls, by look, may appear when there
    // is a choice.
    const bool choice = !c.fail && !c.shifts.isEmpty();
    EXPECT_EQ(shown<QComboBox>(QStringLiteral("openSessionShift")) != nullptr, choice && !c.modern);
    EXPECT_EQ(!window_->findChildren<QToolButton*>(QStringLiteral("openSessionShiftChip")).isEmpty(), choice && c.modern);
    EXPECT_TRUE(dialog->errorText().isEmpty()) << "a failed load shows nothing";
    if (c.pick) {
      if (c.modern) {
        for (QToolButton* chip : window_->findChildren<QToolButton*>(QStringLiteral("openSessionShiftChip"))) {
          if (chip->property("shiftId").toString() == *c.pick) click(chip);
        }
        if (c.backToAuto) {
          for (QToolButton* chip : window_->findChildren<QToolButton*>(QStringLiteral("openSessionShiftChip"))) {
            // The automatic chip is the one without a shift id.
            if (chip->property("shiftId").toString().isEmpty()) click(chip);
          }
        }
      } else {
        auto* combo = shown<QComboBox>(QStringLiteral("openSessionShift"));
        const int index = combo->findData(*c.pick);
        combo->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself as a pick from the list would.
        Q_EMIT combo->activated(index);
        if (c.backToAuto) {
          // The automatic choice is the first entry.
          combo->setCurrentIndex(0);
          Q_EMIT combo->activated(0);
        }
      }
    }
    if (c.modern) saveScreenshot(QStringLiteral("session-open-dialog-modern-en"));
    click(confirm());
    ORVO_WAIT_TRUE(flow.done());
    EXPECT_EQ(*opened_, true);
    // Stops the test here if the step wasn't called exactly once, since first() on an empty list
    // is not allowed.
    ASSERT_EQ(log_->shifts.size(), 1);
    EXPECT_EQ(log_->shifts.first(), c.sent);
  }
}

TEST_F(SessionDialogsTest, HowACloseEnds) {
  OpenInvoiceBlocker draft;
  draft.invoiceId = 9001;
  draft.isDraft = true;
  // Carries a message for the field as well, to show that the dialog keeps to the plain message:
  // the comparison below is exact, so an added "Too high." would fail it.
  ApiException withFieldErrors(QStringLiteral("The counted cash is not accepted."),
                               ApiFieldErrors{{QStringLiteral("counted_cash"), {QStringLiteral("Too high.")}}});

  // Refused for open invoices: blocked, with the amount as typed.
  log_->failWith = std::make_exception_ptr(CashierSessionCloseBlockedException(QStringLiteral("Open invoices."), {draft}));
  RunningFlow flow = closeDialog(false);
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  shown<PosCloseSessionDialog>()->amountField()->setText(QStringLiteral("420.75"));
  click(confirm());
  ORVO_WAIT_TRUE(flow.done());
  // Points into the stored outcome, so it is only good until the next dialog's answer replaces it.
  // All checks on it come before the second close is started.
  const auto* blocked = std::get_if<CloseSessionDialogBlocked>(&**outcome_);
  ASSERT_NE(blocked, nullptr);
  EXPECT_EQ(blocked->countedCash, 420.75);
  EXPECT_EQ(blocked->error.blockers().size(), 1);

  // Any other refusal stays in the dialog with the plain message, ready for another try.
  log_->failWith = std::make_exception_ptr(withFieldErrors);
  flow = closeDialog(true);
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  auto* dialog = shown<PosCloseSessionDialog>();
  click(confirm());
  ORVO_WAIT_EQ(dialog->errorText(), QStringLiteral("The counted cash is not accepted."));
  // The dialog must have left its busy state and opened the field again, or the second press of
  // confirm below couldn't work.
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_TRUE(dialog->amountField()->isEnabled());
  saveScreenshot(QStringLiteral("session-close-dialog-modern-error-en"));
  // The step reads failWith when it is called, so the dialog that is already open succeeds on its
  // next try.
  log_->failWith = nullptr;
  click(confirm());
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_TRUE(std::holds_alternative<CloseSessionDialogSuccess>(**outcome_));

  // A tap outside: cancelled, and the open dialog answers false.
  flow = closeDialog(false);
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  // Dismissed through the shell, as a tap outside does, and not with the cancel button. The step
  // isn't called on this path.
  shown<PosBlurredDialogShell>()->dismiss();
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_TRUE(std::holds_alternative<CloseSessionDialogCancelled>(**outcome_));
  flow = openDialog(false);
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
  shown<PosBlurredDialogShell>()->dismiss();
  ORVO_WAIT_TRUE(flow.done());
  EXPECT_EQ(*opened_, false);
}


// A tap outside while the step runs answers at once, but the step goes on to its end: the request already
// sent is followed through (the session state learns of the open or the close); only its answer is dropped.
TEST_F(SessionDialogsTest, ADismissalLetsTheRunningStepFinish) {
  for (const bool opening : {true, false}) {
    SCOPED_TRACE(opening ? "open" : "close");
    log_->amounts.clear();
    // A new gate for each round, still without a name. It has to live until it is renamed below,
    // as the waiting step listens to it.
    auto gate = std::make_unique<QObject>();
    QPointer<QObject> gated(gate.get());
    RunningFlow flow;
    if (opening) {
      PosShiftLoader loader = [] { return shiftsOf({}, false); };
      PosOpenSessionStep open = [gated, log = log_](double amount, std::optional<QString>) {
        return gatedStep(gated, log, amount);
      };
      flow = start(keepValue(showPosOpenSessionDialog(screen_, loader, open, QStringLiteral("Front Counter")), opened_));
      ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
      shown<PosOpenSessionDialog>()->amountField()->setText(QStringLiteral("150"));
    } else {
      PosCloseSessionStep close = [gated, log = log_](double amount) { return gatedStep(gated, log, amount); };
      flow = start(keepValue(showPosCloseSessionDialog(screen_, close), outcome_));
      ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
      shown<PosCloseSessionDialog>()->amountField()->setText(QStringLiteral("150"));
    }
    // Starts the step, which stops at the gate. The dismissal that follows therefore comes while
    // the step is running.
    click(confirm());
    shown<PosBlurredDialogShell>()->dismiss();
    // The flow ends although the gate is still closed, so the answer can't have come from the
    // step: it is the dismissal's own, false or cancelled.
    ORVO_WAIT_TRUE(flow.done());
    if (opening) {
      EXPECT_EQ(*opened_, false);
    } else {
      EXPECT_TRUE(std::holds_alternative<CloseSessionDialogCancelled>(**outcome_));
    }
    ORVO_WAIT_EQ(dialogsOpen(), 0);
    // Opens the gate only after the dialog is gone. The amount can get into the log only if the
    // step was kept alive: had it been dropped with its dialog, the log would stay empty and the
    // wait would fail.
    gate->setObjectName(QStringLiteral("answered"));
    ORVO_WAIT_EQ(log_->amounts, QList<double>{150.0});
  }
}


// The modern steppers move the opening and the counted cash by exactly 1, and the dialog sends what it shows.
TEST_F(SessionDialogsTest, TheSteppersMoveTheAmountByOne) {
  // The text must keep its decimals as typed: "12.50" becomes "13.50", not "13.5". An empty field
  // counts as 0, so one step up gives "1". The sent amounts are compared exactly, so 13.345 must
  // be the very number the shown text reads as, with no rounding left over from an addition.
  const struct {
    const char* typed;
    const char* button;
    const char* shown;
    double sent;
  } cases[] = {
      {"12.345", "StepUp", "13.345", 13.345},
      {"12.50", "StepUp", "13.50", 13.5},
      {"7", "StepDown", "6", 6.0},
      {"0", "StepDown", "0", 0.0},  // never below 0
      {"", "StepUp", "1", 1.0},
  };
  for (const bool opening : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(opening ? "open " : "close ") + c.typed);
      log_->amounts.clear();
      const RunningFlow flow = opening ? openDialog(true) : closeDialog(true);
      QLineEdit* amount = nullptr;
      if (opening) {
        ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() != nullptr);
        // Only the open dialog has shifts to load, so the close dialog needs no such wait.
        ORVO_WAIT_TRUE(!shown<PosOpenSessionDialog>()->isLoadingShifts());
        amount = shown<PosOpenSessionDialog>()->amountField();
      } else {
        ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
        amount = shown<PosCloseSessionDialog>()->amountField();
      }
      amount->setText(QString::fromLatin1(c.typed));
      // The two dialogs name their steppers alike after their own prefix, for example
      // "openSessionStepUp" and "closeSessionStepDown".
      click(shown<QToolButton>(QString::fromLatin1(opening ? "openSession" : "closeSession") + QString::fromLatin1(c.button)));
      EXPECT_EQ(amount->text(), QString::fromLatin1(c.shown));
      click(confirm());
      ORVO_WAIT_TRUE(flow.done());
      EXPECT_EQ(log_->amounts, QList<double>{c.sent});
    }
  }
}

// The box, inside a button, of what is drawn in it that differs from its middle's fill: the mark on it.
QRect inkOf(QAbstractButton* button) {
  const QImage image = button->grab().toImage();
  const int inset = 4;  // past the frame
  QRect ink;
  // The fill: the colour most of the inner area has, read at the inner corner.
  const QColor fill = image.pixelColor(inset, inset);
  // Stays 4 pixels away from each edge, so that the frame isn't taken for part of the mark.
  for (int y = inset; y < image.height() - inset; ++y) {
    for (int x = inset; x < image.width() - inset; ++x) {
      const QColor c = image.pixelColor(x, y);
      const int distance = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue());
      // The distance adds up the differences in red, green and blue, from 0 to 765. On a white
      // fill a grey of 220 differs by 105 and is passed over as a soft edge, while one of 200
      // differs by 165 and counts. Each such pixel widens the box; with none it stays empty, its
      // width is 0 and the size checks fail.
      if (distance > 120) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// The modern steppers draw their "−" and "+" as marks that fill their middle: about a third of the button
// wide, the plus as tall as it is wide, and centred.
TEST_F(SessionDialogsTest, TheStepperMarksAreSizedToTheirButtons) {
  for (const bool opening : {true, false}) {
    SCOPED_TRACE(opening ? "open" : "close");
    const RunningFlow flow = opening ? openDialog(true) : closeDialog(true);
    const QString prefix = QString::fromLatin1(opening ? "openSession" : "closeSession");
    ORVO_WAIT_TRUE(shown<QToolButton>(prefix + QStringLiteral("StepUp")) != nullptr);
    // The buttons are read pixel by pixel, so anything still moving in the window has to come to
    // rest first.
    ASSERT_TRUE(waitUntilStill(window_.get()));
    for (const char* name : {"StepDown", "StepUp"}) {
      auto* button = shown<QToolButton>(prefix + QString::fromLatin1(name));
      const QRect ink = inkOf(button);
      const bool plus = QLatin1String(name) == QLatin1String("StepUp");
      // For a button 40 wide the mark must be at least 12 wide.
      EXPECT_GE(ink.width(), button->width() * 0.3) << name << ": " << ink.width() << " of " << button->width();
      // Only the plus is held to a height, since the minus is a flat bar.
      if (plus) {
        EXPECT_GE(ink.height(), button->height() * 0.3) << name << ": " << ink.height() << " of " << button->height();
      }
      // QRect::center() rounds down to a whole pixel: a mark from 12 to 27 in a button 40 wide has
      // its centre at 19 against 20. The 2.5 leaves room for that and for a slightly uneven
      // drawing.
      EXPECT_NEAR(ink.center().x(), button->width() / 2.0, 2.5) << name;
      EXPECT_NEAR(ink.center().y(), button->height() / 2.0, 2.5) << name;
    }
    // Cancelling ends the flow, so the close dialog's round doesn't start with the open dialog
    // still up.
    click(shown<QPushButton>(prefix + QStringLiteral("Cancel")));
    ORVO_WAIT_TRUE(flow.done());
  }
}

}  // namespace
}  // namespace orvo::test
