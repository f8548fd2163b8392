/*
 * Builds two dialogs about what stands in the way of closing a session. The open-invoices dialog
 * keeps a list of rows and two busy flags; a button starts a coroutine that awaits the caller's
 * action, and its result removes a row, shows an error or finishes the dialog. refresh() derives
 * the state of the buttons from the flags and the rows, so it has to follow a change to either.
 * The order-tabs dialog only lists its rows and passes each way out to one callback.
 */
#include "features/pos/session_ui/pos_close_session_blocker_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/api_exception.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/models/pos_order_tab_snapshot.h"
#include "core/utils/money.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/session_ui/session_ui_parts.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

using session_ui::makeLabel;

// Rethrows the exception to sort it by type, with the specific types ahead of std::exception so
// that their own message is used. The pointer must not be null, since rethrowing a null one is
// undefined; the callers here test it first. Anything not derived from std::exception gets the
// general sentence at the end.
QString blockerFailureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const CashierSessionCloseBlockedException& e) {
    return e.message();
  } catch (const ApiException& e) {
    return e.displayMessage();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Something went wrong. Please try again.");
}

// ---- open invoices ---------------------------------------------------------------------------------

PosCloseSessionOpenInvoicesDialog::PosCloseSessionOpenInvoicesDialog(
    const QWidget* context, const QString& message, QList<OpenInvoiceBlocker> blockers, Actions actions,
    std::function<void(PosCloseSessionOpenInvoicesResult)> finish, QWidget* parent)
    : QFrame(parent), rows_(std::move(blockers)), actions_(std::move(actions)), finish_(std::move(finish)) {
  setObjectName(QStringLiteral("openInvoicesDialog"));
  session_ui::setUpDialogCard(this, context, false, 640, 560);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The constructor's parameter finish hides the method of the same name and has already been
  // moved from, so the lambda has to say this->finish.
  const session_ui::DialogHeader header = session_ui::makeClassicHeader(
      LineIcon::longReceipt, orvo::tr(QStringLiteral("pos.session.open_invoices_title")), [this] { this->finish(false); });
  headerClose_ = header.close;
  column->addWidget(header.widget);

  auto* body = new QWidget;
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(20, 16, 20, 12);
  content->setSpacing(10);
  auto* text = makeLabel(body, message, QStringLiteral("muted"), 13, QFont::Normal, QStringLiteral("openInvoicesMessage"));
  text->setWordWrap(true);
  content->addWidget(text);
  rowsBox_ = new QWidget(body);
  rowsLayout_ = new QVBoxLayout(rowsBox_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(8);
  content->addWidget(rowsBox_);
  empty_ = makeLabel(body, orvo::tr(QStringLiteral("pos.session.open_invoices_empty")), QStringLiteral("muted"), 13,
                     QFont::Normal, QStringLiteral("openInvoicesEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  content->addWidget(empty_);
  error_ = makeLabel(body, QString(), QStringLiteral("error"), 13, QFont::Normal, QStringLiteral("openInvoicesError"));
  error_->setWordWrap(true);
  error_->hide();
  content->addWidget(error_);
  content->addStretch();
  // The stretch of 1 gives the spare height to the scrolling body, which keeps the button bar
  // below it at the bottom of the card.
  column->addWidget(new session_ui::FitScrollArea(body, this), 1);

  column->addWidget(session_ui::makeDivider(this));
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(20, 12, 20, 16);
  back_ = session_ui::makeButton(this, orvo::tr(QStringLiteral("pos.session.open_invoices_back")), QString(),
                                 QStringLiteral("openInvoicesBack"));
  connect(back_, &QPushButton::clicked, this, [this] { this->finish(false); });
  bar->addWidget(back_);
  bar->addStretch();
  // Created without a label: refresh() sets the text and the variant, because both depend on
  // whether rows remain.
  close_ = new session_ui::SpinnerButton(QString(), QStringLiteral("danger"), QStringLiteral("openInvoicesClose"), this);
  connect(close_, &QPushButton::clicked, this, &PosCloseSessionOpenInvoicesDialog::runClose);
  bar->addWidget(close_);
  column->addLayout(bar);

  // Has to come last: it fills rowsLayout_ and, through refresh(), uses back_ and close_ without
  // testing them for null.
  rebuildRows();
}

// isHidden() reports only whether the label itself was hidden, so the text is also answered while
// the dialog is not on screen, where isVisible() would be false.
QString PosCloseSessionOpenInvoicesDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void PosCloseSessionOpenInvoicesDialog::rebuildRows() {
  // These buttons are children of the rows removed below. Emptying the list first keeps refresh()
  // from touching them after they are gone.
  rowButtons_.clear();
  while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater() keeps the old row alive until the event loop runs again, so a rebuild
      // reached from a click inside that row does not destroy the button in the middle of its
      // signal. Hiding it keeps it off the screen until then.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, which is separate from the widget it wraps and must be
    // deleted on its own.
    delete item;
  }
  for (int index = 0; index < rows_.size(); ++index) {
    const OpenInvoiceBlocker& blocker = rows_.at(index);
    auto* row = new QFrame(rowsBox_);
    row->setObjectName(QStringLiteral("openInvoiceRow"));
    row->setProperty("tile", QStringLiteral("row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(row, formatOpenInvoiceBlockerRef(blocker), QStringLiteral("strong"), 14, QFont::DemiBold,
                               QStringLiteral("openInvoiceRef")));
    // An absent amount and an amount of zero or less are treated alike: the row shows the
    // reference alone.
    if (blocker.amount && *blocker.amount > 0) {
      texts->addWidget(makeLabel(row, formatSar(*blocker.amount), QStringLiteral("muted"), 12, QFont::Normal,
                                 QStringLiteral("openInvoiceAmount")));
    }
    line->addLayout(texts, 1);
    const bool draft = isDraftOpenInvoiceBlocker(blocker);
    QPushButton* action = nullptr;
    // A draft can offer release and any other blocker can offer pay, never both. The row gets no
    // button when the blocker does not allow the action or the caller supplied none, so action may
    // stay null.
    if (draft && canReleaseOpenInvoiceBlocker(blocker) && actions_.release) {
      action = session_ui::makeButton(row, orvo::tr(QStringLiteral("pos.session.open_invoices_release")),
                                      QStringLiteral("outlineDanger"), QStringLiteral("openInvoiceRelease"));
      // Capturing the index by value is sound because removing a row rebuilds them all, which
      // gives each new button its current index.
      connect(action, &QPushButton::clicked, this, [this, index] { runRowAction(index, true); });
    } else if (!draft && canPayOpenInvoiceBlocker(blocker) && actions_.pay) {
      action = session_ui::makeButton(row, orvo::tr(QStringLiteral("pos.session.open_invoices_pay")),
                                      QStringLiteral("outlinePrimary"), QStringLiteral("openInvoicePay"));
      connect(action, &QPushButton::clicked, this, [this, index] { runRowAction(index, false); });
    }
    if (action) {
      line->addWidget(action);
      rowButtons_ << action;
    }
    rowsLayout_->addWidget(row);
    row->show();
  }
  rowsBox_->setVisible(!rows_.isEmpty());
  empty_->setVisible(rows_.isEmpty());
  refresh();
}

void PosCloseSessionOpenInvoicesDialog::refresh() {
  const bool busy = isBusy();
  if (headerClose_) headerClose_->setEnabled(!busy);
  back_->setEnabled(!busy);
  for (QPushButton* button : rowButtons_) button->setEnabled(!busy);
  // An empty list turns the button from closing despite open rows into a plain close. runClose()
  // makes the same test on rows_, so the label and the action it runs agree.
  if (rows_.isEmpty()) {
    close_->setLabel(orvo::tr(QStringLiteral("pos.session.close_action")));
    setStyleProperty(close_, "variant", QStringLiteral("success"));
  } else {
    close_->setLabel(orvo::tr(QStringLiteral("pos.session.open_invoices_close_anyway")));
    setStyleProperty(close_, "variant", QStringLiteral("danger"));
  }
  // The spinner is for a running close only; a running row action disables the button without
  // spinning it.
  close_->setBusy(closing_);
  close_->setAllowed(!busy);
}

void PosCloseSessionOpenInvoicesDialog::runRowAction(int row, bool release) {
  // Also guards calls that do not come from a button, since this method is public: a busy or
  // finished dialog, or an index outside the list, does nothing.
  if (isBusy() || finished_ || row < 0 || row >= rows_.size()) return;
  const PosBlockerRowAction& action = release ? actions_.release : actions_.pay;
  if (!action) return;
  // Set before the coroutine starts, so that a second click or a close attempt is already turned
  // away by isBusy().
  rowBusy_ = true;
  setError(QString());
  refresh();
  spawn(this, [&] { return rowAction(this, action, rows_.at(row)); }, "session blocker row");
}

// Static, with a guarded pointer, because the dialog may be destroyed while the action is awaited.
// The action and the blocker are taken by value, so the coroutine owns them and does not depend on
// the dialog's members or on a position in rows_.
QCoro::Task<void> PosCloseSessionOpenInvoicesDialog::rowAction(QPointer<PosCloseSessionOpenInvoicesDialog> self,
                                                               PosBlockerRowAction action, OpenInvoiceBlocker blocker) {
  std::exception_ptr failure;
  bool declined = false;
  try {
    auto running = action(blocker);
    co_await std::move(running);
  } catch (const PosBlockerActionDeclined&) {
    declined = true;
  } catch (...) {
    failure = std::current_exception();
  }
  // Every use of the dialog after the await comes after this test; the locals above it live in the
  // coroutine and remain valid.
  if (!self) co_return;
  self->rowBusy_ = false;
  // Declining is not a failure: the buttons come back and the error box, emptied when the action
  // began, stays hidden.
  if (declined) {
    self->refresh();
    co_return;
  }
  if (failure) {
    self->setError(blockerFailureText(failure));
    self->refresh();
    co_return;
  }
  // Exactly the settled row goes; the others keep their order.
  const qsizetype at = self->rows_.indexOf(blocker);
  // The row is looked up by equality, not by the clicked index; if it is not found, the list stays
  // as it is.
  if (at >= 0) self->rows_.removeAt(at);
  // Ends in refresh(), which enables the buttons again now that rowBusy_ is false and switches the
  // close button once the last row is gone.
  self->rebuildRows();
}

void PosCloseSessionOpenInvoicesDialog::runClose() {
  if (isBusy() || finished_) return;
  // The rows decide which action runs: with two left it is closeAnyway, with none it is
  // closeAgain. An action the caller left empty makes the click do nothing.
  const PosBlockerCloseAction& action = rows_.isEmpty() ? actions_.closeAgain : actions_.closeAnyway;
  if (!action) return;
  closing_ = true;
  setError(QString());
  refresh();
  spawn(this, [&] { return closeAction(this, action); }, "session blocker close");
}

// Follows the same pattern as rowAction(): the outcome is first stored in locals, and the dialog
// is touched only once it is known to exist still.
QCoro::Task<void> PosCloseSessionOpenInvoicesDialog::closeAction(QPointer<PosCloseSessionOpenInvoicesDialog> self,
                                                                 PosBlockerCloseAction action) {
  std::exception_ptr failure;
  bool declined = false;
  try {
    auto closing = action();
    co_await std::move(closing);
  } catch (const PosBlockerActionDeclined&) {
    declined = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (declined) {
    self->closing_ = false;
    self->refresh();
    co_return;
  }
  // On success closing_ stays set, so the buttons remain disabled after the result is handed over.
  // The other two outcomes clear it before refresh(), without which the dialog would stay locked.
  if (!failure) {
    self->finish(true);
    co_return;
  }
  self->closing_ = false;
  self->setError(blockerFailureText(failure));
  self->refresh();
}

void PosCloseSessionOpenInvoicesDialog::setError(const QString& text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

void PosCloseSessionOpenInvoicesDialog::finish(bool closed) {
  // The result is delivered once at most. The flag is set before the callback runs, so a call that
  // comes back here from inside it returns at once.
  if (finished_) return;
  finished_ = true;
  finish_(closed ? PosCloseSessionOpenInvoicesResult::closedResult() : PosCloseSessionOpenInvoicesResult::notClosed());
}

// ---- order tabs ------------------------------------------------------------------------------------

PosCloseSessionOrderTabsDialog::PosCloseSessionOrderTabsDialog(const QWidget* context,
                                                               const std::vector<OrderTabCloseBlocker>& blockers,
                                                               bool modern, std::function<void()> close, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("orderTabsDialog"));
  session_ui::setUpDialogCard(this, context, false, 520, 480);
  if (modern) setProperty("corners", QStringLiteral("large"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(session_ui::makeClassicHeader(LineIcon::orderTabs, orvo::tr(QStringLiteral("pos.session.order_tabs_title")), close)
                        .widget);

  auto* body = new QWidget;
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(20, 16, 20, 12);
  content->setSpacing(8);
  auto* text = makeLabel(body,
                         orvo::tr(QStringLiteral("pos.session.order_tabs_message"),
                            {{QStringLiteral("count"), QString::number(blockers.size())}}),
                         QString(), 13, QFont::Normal, QStringLiteral("orderTabsMessage"));
  text->setWordWrap(true);
  content->addWidget(text);
  for (const OrderTabCloseBlocker& blocker : blockers) {
    auto* row = new QFrame(body);
    row->setObjectName(QStringLiteral("orderTabRow"));
    row->setProperty("tile", QStringLiteral("orderTab"));
    // The two properties are independent: live marks the tab's own state, hasOrder whether its
    // snapshot holds an active order. The title's style below follows the first and the detail's
    // style the second.
    row->setProperty("live", blocker.isLive);
    row->setProperty("hasOrder", blocker.snapshot.hasActiveOrder());
    auto* texts = new QVBoxLayout(row);
    texts->setContentsMargins(12, 8, 12, 8);
    texts->setSpacing(2);
    texts->addWidget(makeLabel(row, formatOrderTabCloseBlockerTitle(blocker),
                               blocker.isLive ? QStringLiteral("accent") : QStringLiteral("strong"), 14, QFont::DemiBold,
                               QStringLiteral("orderTabTitle")));
    auto* detail = makeLabel(row, formatOrderTabCloseBlockerDetail(blocker),
                             blocker.snapshot.hasActiveOrder() ? QString() : QStringLiteral("muted"), 12, QFont::Normal,
                             QStringLiteral("orderTabDetail"));
    detail->setWordWrap(true);
    texts->addWidget(detail);
    content->addWidget(row);
  }
  content->addStretch();
  column->addWidget(new session_ui::FitScrollArea(body, this), 1);
  // The footer receives the same callback twice, and the header's close control has it too, so
  // this dialog gives its caller no way to tell the exits apart.
  column->addWidget(SessionDialogScaffold::footer(PosDialogTone::primary, orvo::tr(QStringLiteral("common.done")), false, close, close));
}

}  // namespace orvo
