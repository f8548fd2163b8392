/*
 * Asks for the counted cash and runs the caller's close step with it. submit() reads the field and
 * starts runClose(), which awaits the step and sorts the result: success and a refusal over open
 * invoices end the dialog with an outcome, while any other failure is shown and leaves it open for
 * another try. Two flags guard this: busy_ against a second submission, finished_ against a second
 * outcome.
 */
#include "features/pos/session_ui/pos_close_session_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "features/pos/session_ui/session_amounts.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

PosCloseSessionDialog::PosCloseSessionDialog(const QWidget* context, PosCloseSessionStep close, bool modern,
                                             std::function<void(CloseSessionDialogOutcome)> finish, QWidget* parent,
                                             const QString& note)
    : QFrame(parent),
      close_(std::move(close)),
      finish_(std::move(finish)),
      frame_(this, context, modern,
             {.name = QStringLiteral("closeSession"),
              .icon = LineIcon::lock,
              .modernIconColour = &ColorTokens::error,
              .title = orvo::tr(QStringLiteral("pos.session.close_title")),
              .confirmText = orvo::tr(QStringLiteral("pos.session.close_action")),
              .modernConfirmIcon = LineIcon::lock,
              .modernConfirmVariant = QStringLiteral("danger"),
              .classicTone = PosDialogTone::danger},
             [this] { this->finish(CloseSessionDialogCancelled{}); }) {
  // The note is optional; when empty, no label is added and the field label comes first in the
  // body.
  if (!note.isEmpty()) {
    QLabel* shown = session_ui::makeLabel(frame_.body(), note, QStringLiteral("muted"), 13, QFont::Normal,
                                          QStringLiteral("closeSessionNote"));
    shown->setWordWrap(true);
    frame_.content()->addWidget(shown);
  }
  frame_.content()->addWidget(session_ui::makeFieldLabel(frame_.body(), orvo::tr(QStringLiteral("pos.session.counted_cash"))));
  frame_.addAmountRow();
  // Comes after the other rows because it closes the body with the error box and puts the buttons
  // underneath.
  frame_.addButtons([this] { submit(); });
}

QString PosCloseSessionDialog::errorText() const { return frame_.errorText(); }

void PosCloseSessionDialog::submit() {
  if (busy_ || finished_) return;
  const std::optional<double> amount = parseSessionCashAmount(amountField()->text());
  // Text that does not read as an amount stops here, before the dialog turns busy, so the field
  // can be corrected straight away.
  if (!amount) {
    setError(orvo::tr(QStringLiteral("pos.session.counted_cash_invalid")));
    return;
  }
  setBusy(true);
  setError(QString());
  spawn(this, [&] { return runClose(this, close_, *amount); }, "close session");
}

// Static, with a guarded pointer and its own copies of the step and the amount, because the dialog
// may be gone before the step completes.
QCoro::Task<void> PosCloseSessionDialog::runClose(QPointer<PosCloseSessionDialog> self, PosCloseSessionStep close,
                                                  double amount) {
  std::optional<QString> failure;
  std::optional<CashierSessionCloseBlockedException> blocked;
  try {
    const SharedTask<void> closing = session_ui::startStepToItsEnd([&] { return close(amount); });
    co_await closing;
  } catch (const CashierSessionCloseBlockedException& error) {
    // Caught ahead of the general handler, since this refusal is an outcome for the caller to act
    // on and not a text for the error box.
    blocked = error;
  } catch (...) {
    failure = session_ui::stepFailureText(std::current_exception());
  }
  if (!self) co_return;
  if (blocked) {
    // The amount goes along so that later attempts can send the same count without asking again.
    self->finish(CloseSessionDialogBlocked{amount, *blocked});
    co_return;
  }
  if (!failure) {
    self->finish(CloseSessionDialogSuccess{});
    co_return;
  }
  // Reached only after an ordinary failure. The successful and blocked paths leave the dialog
  // busy, as it has already given its answer.
  self->setBusy(false);
  self->setError(*failure);
}

void PosCloseSessionDialog::setBusy(bool busy) {
  // busy_ is what submit() tests and the frame holds the controls back; both change together here.
  busy_ = busy;
  frame_.setBusy(busy);
}

void PosCloseSessionDialog::setError(const QString& text) { frame_.setError(text); }

void PosCloseSessionDialog::finish(CloseSessionDialogOutcome outcome) {
  if (finished_) return;
  // Set before the callback, so that a cancel triggered while it runs cannot deliver a second
  // outcome.
  finished_ = true;
  finish_(std::move(outcome));
}

}  // namespace orvo
