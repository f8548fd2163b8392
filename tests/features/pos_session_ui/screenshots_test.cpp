// Pictures of the session dialogs in English and Arabic, classic and modern, under
// <build>/screenshots for a person to look at (nothing is compared).
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "core/models/api_exception.h"
#include "features/pos/providers/pos_session_provider.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/session_ui/pos_passcode_entry_dialog.h"
#include "features/pos/session_ui/pos_session_dialog_entries.h"
#include "features/pos/session_ui/pos_session_nav_section.h"
#include "platform/l10n/translation_loader.h"
#include "session_ui_fixture.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

// Nothing is awaited here, so the list is ready as soon as the task has run. The test still waits
// for isLoadingShifts() to turn false, because the dialog is up before it has taken the answer in.
QCoro::Task<QList<BusinessShift>> someShifts() {
  BusinessShift morning;
  morning.id = QStringLiteral("1");
  morning.name = QStringLiteral("Morning");
  BusinessShift evening;
  evening.id = QStringLiteral("2");
  evening.name = QStringLiteral("Evening");
  co_return QList<BusinessShift>{morning, evening};
}

// The co_return after the throw is not reached, but it makes this function a coroutine. Without it
// the exception would leave the call itself instead of being kept in the task and rethrown where
// the dialog awaits it.
QCoro::Task<void> failingStep(double) {
  throw ApiException(QStringLiteral("The counted cash is not accepted."));
  co_return;
}

// Both of these end at once. They only fill the places of steps the dialogs ask for: no button
// that would run them is pressed here, and pendingClose also stands in for the opening step.
QCoro::Task<void> pendingRow(OpenInvoiceBlocker) { co_return; }
QCoro::Task<void> pendingClose() { co_return; }

struct Shot {
  const char* language;
  bool modern;
};

class SessionScreenshots : public SessionUiFixture, public ::testing::WithParamInterface<Shot> {
protected:
  // Look and language are part of the name so that the four runs don't write over each other:
  // "open" with {"ar", true} gives "session-open-modern-ar".
  QString name(const char* what) const {
    return QStringLiteral("session-%1-%2-%3")
        .arg(QLatin1String(what), GetParam().modern ? QStringLiteral("modern") : QStringLiteral("classic"),
             QLatin1String(GetParam().language));
  }
  // Takes the open dialog away.
  void closeDialogs() {
    // The dialogs are taken from the host without pressing their buttons. The wait for none left
    // matters, as shown<>() in the next part could otherwise find the dialog that is going away.
    for (QWidget* dialog : host_->overlays(OverlayHost::Layer::Dialog)) host_->removeOverlay(dialog);
    ORVO_WAIT_EQ(dialogsOpen(), 0);
  }
};

TEST_P(SessionScreenshots, EveryDialog) {
  const bool modern = GetParam().modern;
  TranslationLoader::instance().setLanguage(QString::fromLatin1(GetParam().language));
  // Read after the language is set, so that the window gets the direction that goes with that
  // language.
  window_->setLayoutDirection(QGuiApplication::layoutDirection());
  registerTerminal();
  openSessionDirectly(150);
  // Needs the session opened just above: the id is an optional that is read without a check, and
  // both movements below must carry it to belong to this session.
  const qint64 session = *container().read(posSessionProvider).info.cashierSessionId;
  records("cash_movements").push_back({{"id", 91}, {"cashier_session_id", session}, {"type", "pay_in"}, {"amount", 40},
                                       {"note", "Float top-up"}, {"user_name", "Demo Cashier"}});
  // This one has no user_name, so the summary is also pictured with a movement that names nobody.
  records("cash_movements").push_back({{"id", 92}, {"cashier_session_id", session}, {"type", "pay_out"}, {"amount", 12.5},
                                       {"note", "Ice"}});
  runTask(container().notifier(posSessionProvider).refresh());

  // The session block of the small headers.
  auto* block = PosSessionNavSection::forSellingScreen(container(), false, modern, screen_);
  // The block is placed by hand. It isn't a dialog overlay, so closeDialogs() leaves it where it
  // is.
  block->move(16, 16);
  block->resize(220, 56);
  block->show();

  // Opening with shifts.
  PosShiftLoader shifts = [] { return someShifts(); };
  PosOpenSessionStep open = [](double, std::optional<QString>) { return pendingClose(); };
  startDiscarding(modern ? showPosModernOpenSessionDialog(screen_, shifts, open, QStringLiteral("Front Counter"))
                         : showPosOpenSessionDialog(screen_, shifts, open, QStringLiteral("Front Counter")));
  // The dialog has to exist before it is asked about its load, hence the null check first.
  ORVO_WAIT_TRUE(shown<PosOpenSessionDialog>() && !shown<PosOpenSessionDialog>()->isLoadingShifts());
  saveScreenshot(name("open"));
  if (modern) {
    // Three decimals show whether a step keeps them: one step up from 150.125 is 151.125.
    shown<PosOpenSessionDialog>()->amountField()->setText(QStringLiteral("150.125"));
    click(shown<QToolButton>(QStringLiteral("openSessionStepUp")));
    saveScreenshot(name("open-stepped"));
  }
  closeDialogs();

  // Closing, with a refusal shown.
  PosCloseSessionStep close = [](double amount) { return failingStep(amount); };
  startDiscarding(modern ? showPosModernCloseSessionDialog(screen_, close) : showPosCloseSessionDialog(screen_, close));
  ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
  // Submitted with the untouched amount. failingStep throws a plain ApiException, not the blocked
  // one, so the dialog stays open with the message and can be pictured.
  shown<PosCloseSessionDialog>()->submit();
  ORVO_WAIT_TRUE(!shown<PosCloseSessionDialog>()->errorText().isEmpty());
  saveScreenshot(name("close"));
  closeDialogs();

  // Counting again after a payment from the blockers, with the note that says why, at three widths.
  const QString note = tr(QStringLiteral("pos.session.count_again_after_payment"));
  // Kept to put the window back afterwards, so that the later pictures have the same size as the
  // earlier ones.
  const QSize size = window_->size();
  for (const QSize width : {QSize(420, 860), QSize(1024, 600), QSize(1366, 768)}) {
    window_->resize(width);
    settle();
    startDiscarding(modern ? showPosModernCloseSessionDialog(screen_, close, note)
                           : showPosCloseSessionDialog(screen_, close, note));
    ORVO_WAIT_TRUE(shown<PosCloseSessionDialog>() != nullptr);
    // The width ends the name, as in "session-count-again-classic-en-420".
    saveScreenshot(name("count-again") + u'-' + QString::number(width.width()));
    closeDialogs();
  }
  window_->resize(size);

  // The passcode pad with two digits and the blockers.
  std::function<bool(const QString&)> never = [](const QString&) { return false; };
  startDiscarding(showPosPasscodeVerifyDialog(screen_, modern, never));
  typePasscode(QStringLiteral("12"));
  saveScreenshot(name("passcode"));
  closeDialogs();

  // One blocker of each kind: a draft, with its draft id and flag set, and an unpaid invoice with
  // a number instead.
  OpenInvoiceBlocker draft;
  draft.invoiceId = 31;
  draft.draftInvoiceId = 31;
  draft.isDraft = true;
  draft.ref = QStringLiteral("Table 4");
  draft.amount = 42.5;
  OpenInvoiceBlocker unpaid;
  unpaid.invoiceId = 32;
  unpaid.irn = QStringLiteral("1005");
  unpaid.ref = QStringLiteral("INV-1005");
  unpaid.amount = 18;
  PosBlockerRowAction row = [](OpenInvoiceBlocker b) { return pendingRow(b); };
  PosBlockerCloseAction closeAction = [] { return pendingClose(); };
  startDiscarding(showPosCloseSessionOpenInvoicesDialog(screen_, tr(QStringLiteral("pos.session.close_blocked_cart")),
                                                        closeAction, row, row, closeAction, {draft, unpaid}));
  ORVO_WAIT_TRUE(shown<PosCloseSessionOpenInvoicesDialog>() != nullptr);
  saveScreenshot(name("open-invoices"));
  closeDialogs();

  // The summary with its movements.
  start(container().read(posSessionActionsProvider)->showSummary(screenView(), container(), modern));
  ORVO_WAIT_TRUE(shown<PosSessionSummaryDialog>() && !shown<PosSessionSummaryDialog>()->isLoading());
  // The two records pushed above, so the picture can't be taken of an empty list.
  ORVO_WAIT_EQ(shown<PosSessionSummaryDialog>()->movements().size(), 2);
  saveScreenshot(name("summary"));
  closeDialogs();
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndLooks, SessionScreenshots,
                         ::testing::Values(Shot{"en", false}, Shot{"en", true}, Shot{"ar", false}, Shot{"ar", true}),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           // Gives test names such as "en_modern". GoogleTest takes only letters,
                           // digits and underscores here, and each name must be unique.
                           return std::string(info.param.language) + (info.param.modern ? "_modern" : "_classic");
                         });

}  // namespace
}  // namespace orvo::test
