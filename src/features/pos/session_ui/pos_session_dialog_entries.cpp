/*
 * Wraps the session dialogs as awaitable functions that the session flows call. Each path packs
 * its inputs into a builder, passes that to showPosBlurredDialog, and suspends until the shell
 * finishes with a value or ends without one. The content widget reports through a callback that
 * holds the shell by a guarded pointer, and an empty result is turned into the "nothing happened"
 * answer of that dialog where one is returned. The classic and modern open, close and summary
 * entries share one helper each and differ by a flag.
 */
#include "features/pos/session_ui/pos_session_dialog_entries.h"

#include "core/widgets/pos_blurred_dialog.h"

namespace orvo {
namespace {

// The closing callback of a dialog's content: the value goes to the shell, once, while it exists.
template <typename T>
std::function<void(T)> finisher(PosBlurredDialogShell& shell) {
  // QPointer turns null when the shell is destroyed. An open or close step can outlast a dismissed
  // dialog, so a late answer is then dropped instead of reaching a deleted shell.
  QPointer<PosBlurredDialogShell> guard(&shell);
  return [guard](T value) {
    if (guard) guard->finish(std::move(value));
  };
}

QCoro::Task<bool> openDialog(const QWidget* context, PosShiftLoader loadShifts, PosOpenSessionStep open,
                             QString registerName, PosTerminalNamer currentTerminal, bool modern) {
  // The builder captures its inputs by value, so it does not refer to this coroutine's parameters.
  // context is copied only as a pointer, so the widget must still exist when the builder runs.
  PosDialogBuilder builder = [context, loadShifts, open, registerName, currentTerminal,
                              modern](PosBlurredDialogShell& shell) -> QWidget* {
    auto* dialog = new PosOpenSessionDialog(context, registerName, loadShifts, open, modern, finisher<bool>(shell));
    // registerName is a snapshot taken before the dialog opens, while the namer can be asked again
    // later and yields no name once the device has lost its terminal.
    dialog->setTerminalNamer(currentTerminal);
    return dialog;
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  const std::optional<bool> opened = co_await std::move(shown);
  // A dialog that ended without a value counts as not opened, so the calling flow shows no success
  // toast.
  co_return opened.value_or(false);
}

QCoro::Task<CloseSessionDialogOutcome> closeDialog(const QWidget* context, PosCloseSessionStep close, bool modern,
                                                   QString note) {
  PosDialogBuilder builder = [context, close, modern, note](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosCloseSessionDialog(context, close, modern, finisher<CloseSessionDialogOutcome>(shell), nullptr, note);
  };
  auto shown = showPosBlurredDialog<CloseSessionDialogOutcome>(context, std::move(builder));
  const std::optional<CloseSessionDialogOutcome> outcome = co_await std::move(shown);
  // Ending without a value becomes Cancelled, neither success nor blocked: the normal close flow
  // then stops quietly, and a recount after a payment reports the action as declined.
  co_return outcome.value_or(CloseSessionDialogOutcome{CloseSessionDialogCancelled{}});
}

QCoro::Task<void> summaryDialog(ProviderContainer& container, const QWidget* context,
                                PosSessionSummaryDialog::Inputs inputs) {
  // The builder keeps a pointer to the container, not a copy, so the container must outlive the
  // dialog.
  ProviderContainer* scope = &container;
  PosDialogBuilder builder = [scope, context, inputs](PosBlurredDialogShell& shell) -> QWidget* {
    QPointer<PosBlurredDialogShell> guard(&shell);
    return new PosSessionSummaryDialog(*scope, context, inputs, [guard] {
      // The value only ends the wait; summaryDialog discards it, so closing the summary by any
      // route looks the same to the caller.
      if (guard) guard->finish(true);
    });
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  co_await std::move(shown);
}

}  // namespace

QCoro::Task<bool> showPosOpenSessionDialog(const QWidget* context, PosShiftLoader loadShifts, PosOpenSessionStep open,
                                           QString registerName, PosTerminalNamer currentTerminal) {
  return openDialog(context, std::move(loadShifts), std::move(open), std::move(registerName),
                    std::move(currentTerminal), false);
}

QCoro::Task<bool> showPosModernOpenSessionDialog(const QWidget* context, PosShiftLoader loadShifts,
                                                 PosOpenSessionStep open, QString registerName,
                                                 PosTerminalNamer currentTerminal) {
  return openDialog(context, std::move(loadShifts), std::move(open), std::move(registerName),
                    std::move(currentTerminal), true);
}

QCoro::Task<CloseSessionDialogOutcome> showPosCloseSessionDialog(const QWidget* context, PosCloseSessionStep close,
                                                                 QString note) {
  return closeDialog(context, std::move(close), false, std::move(note));
}

QCoro::Task<CloseSessionDialogOutcome> showPosModernCloseSessionDialog(const QWidget* context, PosCloseSessionStep close,
                                                                       QString note) {
  return closeDialog(context, std::move(close), true, std::move(note));
}

QCoro::Task<PosCloseSessionOpenInvoicesResult> showPosCloseSessionOpenInvoicesDialog(
    const QWidget* context, QString message, PosBlockerCloseAction closeAnyway, PosBlockerRowAction pay,
    PosBlockerRowAction release, PosBlockerCloseAction closeAgain, QList<OpenInvoiceBlocker> blockers) {
  // These braces fill the fields by position, in a different order from the parameters. release
  // and pay share one type, as do closeAnyway and closeAgain, so swapping either pair would still
  // compile and run the wrong action.
  PosCloseSessionOpenInvoicesDialog::Actions actions{release, pay, closeAnyway, closeAgain};
  PosDialogBuilder builder = [context, message, actions, blockers](PosBlurredDialogShell& shell) -> QWidget* {
    return new PosCloseSessionOpenInvoicesDialog(context, message, blockers, actions,
                                                 finisher<PosCloseSessionOpenInvoicesResult>(shell));
  };
  // Unlike the other dialogs here, this one turns off dismissal through the barrier, so a stray
  // click outside does not abandon the list of open invoices.
  auto shown = showPosBlurredDialog<PosCloseSessionOpenInvoicesResult>(context, std::move(builder),
                                                                      PosDialogOptions{.barrierDismissible = false});
  const std::optional<PosCloseSessionOpenInvoicesResult> result = co_await std::move(shown);
  // Without a value the session counts as not closed, so the caller neither shows the success
  // toast nor signs out.
  co_return result.value_or(PosCloseSessionOpenInvoicesResult::notClosed());
}

QCoro::Task<void> showPosCloseSessionOrderTabsDialog(const QWidget* context, std::vector<OrderTabCloseBlocker> blockers,
                                                     bool modern) {
  // This list offers no action callbacks, only a way to finish; the close flow ends after it, and
  // the cashier has to start the close again.
  PosDialogBuilder builder = [context, blockers, modern](PosBlurredDialogShell& shell) -> QWidget* {
    QPointer<PosBlurredDialogShell> guard(&shell);
    return new PosCloseSessionOrderTabsDialog(context, blockers, modern, [guard] {
      if (guard) guard->finish(true);
    });
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  co_await std::move(shown);
}

QCoro::Task<void> showPosSessionSummaryDialog(ProviderContainer& container, const QWidget* context,
                                              bool allowMovementEdits, CashierSession session,
                                              PosMovementsLoader loadMovements, PosSessionRefresher refreshSession,
                                              PosSessionInfo info) {
  // The last two values are allowMovementEdits, chosen by the caller here, and the flag that is
  // false for this variant and true for the modern one.
  PosSessionSummaryDialog::Inputs inputs{std::move(info), std::move(session), std::move(loadMovements),
                                         std::move(refreshSession), allowMovementEdits, false};
  auto shown = summaryDialog(container, context, std::move(inputs));
  co_await std::move(shown);
}

QCoro::Task<void> showPosModernSessionSummaryDialog(ProviderContainer& container, const QWidget* context,
                                                    CashierSession session, PosMovementsLoader loadMovements,
                                                    PosSessionRefresher refreshSession, PosSessionInfo info) {
  // The modern entry has no allowMovementEdits parameter and always passes true for it.
  PosSessionSummaryDialog::Inputs inputs{std::move(info), std::move(session), std::move(loadMovements),
                                         std::move(refreshSession), true, true};
  auto shown = summaryDialog(container, context, std::move(inputs));
  co_await std::move(shown);
}

}  // namespace orvo
