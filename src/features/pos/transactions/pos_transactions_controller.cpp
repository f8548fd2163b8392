/*
 * Turns what happens in an open transactions panel into loads and actions on the container's
 * invoice notifiers, and emits changed() so that the panel can redraw. Search edits store their
 * text and restart one timer, whose timeout applies the issued filters or loads the drafts;
 * activeList() then reads the resulting provider state on demand. Row presses go through
 * trigger(), run() and runGuarded(), which keeps each action key busy until its work ends. Work
 * that waits runs in static coroutines that hold a QPointer to the controller, so they can outlive
 * it and must test that pointer after each wait before touching its state.
 */
#include "features/pos/transactions/pos_transactions_controller.h"

#include <QLoggingCategory>
#include <QTimer>

#include "core/models/branch_pos_settings.h"
#include "core/providers/session_api_providers.h"
#include "core/utils/invoice_readers.h"
#include "core/widgets/pos_notifications.h"
#include "features/pos/checkout/pos_draft_invoices_provider.h"
#include "features/pos/checkout/pos_transactions_provider.h"
#include "features/pos/orders/pos_invoice_actions.h"
#include "features/pos/transactions/invoice_receipt_preview.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"

namespace orvo {

namespace {

// Failures that the panel does not show, such as a failed line fetch, are logged under this name
// and can be switched on or off by it in Qt's logging rules.
Q_LOGGING_CATEGORY(lcTransactions, "orvo.transactions")

}  // namespace

// Walks one of two fixed orders and keeps the actions that pass the shown() test, so the order and
// the conditions can be changed apart. An unpaid, uncancelled issued invoice with everything
// allowed gives WhatsApp, SMS, preview, print, cancel, pay in row order, and preview, print, SMS,
// WhatsApp, cancel, pay on the phone card.
QList<InvoiceRowAction> invoiceRowActions(const Json& raw, const InvoiceRowActionContext& context, bool phoneCardOrder) {
  const bool drafts = context.tab == PosTransactionsListTab::drafts;
  const bool issued = !drafts;
  const bool cancelled = isInvoiceCancelled(raw);
  const bool settled = isInvoicePaymentSettled(raw);
  const auto shown = [&](InvoiceRowAction action) {
    switch (action) {
      case InvoiceRowAction::whatsapp:
        return !cancelled && context.whatsappAllowed;
      case InvoiceRowAction::sms:
        return !cancelled && context.smsAllowed;
      case InvoiceRowAction::openDraft:
        return drafts && !cancelled;
      case InvoiceRowAction::preview:
        return true;
      // Cancelling does not matter here: a cancelled issued invoice can still be printed and
      // previewed, while messages, cancel and pay are gone.
      case InvoiceRowAction::print:
        return issued && context.canPrint;
      // Unlike opening, deleting stays available for a draft that counts as cancelled.
      case InvoiceRowAction::deleteDraft:
        return drafts;
      case InvoiceRowAction::cancel:
        return issued && !cancelled;
      case InvoiceRowAction::pay:
        return issued && !settled && !cancelled;
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // that checks enum switches point out a new action that was not handled.
    return false;
  };
  // Both lists have to name every action: one that is missing from a list never appears in that
  // layout, whatever shown() answers.
  static const QList<InvoiceRowAction> kRowOrder = {
      InvoiceRowAction::whatsapp, InvoiceRowAction::sms,         InvoiceRowAction::openDraft, InvoiceRowAction::preview,
      InvoiceRowAction::print,    InvoiceRowAction::deleteDraft, InvoiceRowAction::cancel,    InvoiceRowAction::pay};
  static const QList<InvoiceRowAction> kCardOrder = {
      InvoiceRowAction::preview,     InvoiceRowAction::print,  InvoiceRowAction::openDraft, InvoiceRowAction::sms,
      InvoiceRowAction::whatsapp,    InvoiceRowAction::deleteDraft, InvoiceRowAction::cancel, InvoiceRowAction::pay};
  QList<InvoiceRowAction> out;
  for (InvoiceRowAction action : phoneCardOrder ? kCardOrder : kRowOrder) {
    if (shown(action)) out << action;
  }
  return out;
}

// The suffix is appended to the invoice id to form the busy key, so invoice "42" being paid holds
// "42:pay". The suffixes must stay distinct: they let "42:print" start while "42:pay" is still
// running.
QString invoiceActionKeySuffix(InvoiceRowAction action) {
  switch (action) {
    case InvoiceRowAction::whatsapp:
      return QStringLiteral(":whatsapp");
    case InvoiceRowAction::sms:
      return QStringLiteral(":sms");
    case InvoiceRowAction::openDraft:
      return QStringLiteral(":open");
    case InvoiceRowAction::preview:
      return QStringLiteral(":preview");
    case InvoiceRowAction::print:
      return QStringLiteral(":print");
    case InvoiceRowAction::deleteDraft:
      return QStringLiteral(":delete");
    case InvoiceRowAction::cancel:
      return QStringLiteral(":cancel");
    case InvoiceRowAction::pay:
      return QStringLiteral(":pay");
  }
  return {};
}

// Gives translation keys, not text; the caller has to translate them. A value outside the enum
// gives an empty string.
QString invoiceActionLabelKey(InvoiceRowAction action) {
  switch (action) {
    case InvoiceRowAction::whatsapp:
      return QStringLiteral("pos.whatsapp.send");
    case InvoiceRowAction::sms:
      return QStringLiteral("pos.sms.send");
    case InvoiceRowAction::openDraft:
      return QStringLiteral("pos.transactions.open_draft");
    case InvoiceRowAction::preview:
      return QStringLiteral("pos.transactions.preview");
    case InvoiceRowAction::print:
      return QStringLiteral("pos.transactions.print");
    case InvoiceRowAction::deleteDraft:
      return QStringLiteral("pos.transactions.delete_action");
    case InvoiceRowAction::cancel:
      return QStringLiteral("pos.transactions.cancel_action");
    case InvoiceRowAction::pay:
      return QStringLiteral("pos.transactions.pay");
  }
  return {};
}

PosTransactionsController::PosTransactionsController(ProviderContainer& container, QWidget* view,
                                                     PosTransactionsLayout layout, bool modern, QObject* parent)
    : QObject(parent), container_(&container), view_(view), layout_(layout), modern_(modern),
      consumer_(new Consumer(this, container)), debounce_(new QTimer(this)) {
  // Without single shot the timer would go on firing after the first pause and reload the list
  // again and again.
  debounce_->setSingleShot(true);
  debounce_->setInterval(kSearchDebounceMs);
  connect(debounce_, &QTimer::timeout, this, &PosTransactionsController::fireReload);
  // The lists and the settings that decide the actions; every change redraws the panel.
  consumer_->watch(posTransactionsProvider, [this](const PosTransactionsState&) { Q_EMIT changed(); });
  consumer_->watch(posDraftInvoicesProvider, [this](const PosDraftInvoicesState&) { Q_EMIT changed(); });
  consumer_->watch(appSettingsProvider, [this](const AppSettings&) { Q_EMIT changed(); });
  consumer_->watch(branchPosSettingsProvider, [this](const AsyncValue<BranchPosSettings>&) { Q_EMIT changed(); });
}

// A reload that is still waiting is dropped with the panel. Coroutines already started are not
// stopped here; they notice through their QPointer that the controller is gone.
PosTransactionsController::~PosTransactionsController() { debounce_->stop(); }

// Loads only the issued list, which matches the initial tab. The drafts wait until selectTab()
// switches to them.
void PosTransactionsController::start() {
  spawn(container_, [&] { return container_->notifier(posTransactionsProvider).load(); }, "transactions.load");
}

// The signal comes before the load, so the panel can show the new tab while its drafts are
// fetched. Each switch to the drafts loads them anew, whereas going back to the issued tab shows
// what its notifier already holds.
void PosTransactionsController::selectTab(PosTransactionsListTab tab) {
  if (tab == tab_) return;
  tab_ = tab;
  Q_EMIT changed();
  if (tab == PosTransactionsListTab::drafts) loadDrafts();
}

void PosTransactionsController::setIssuedCustomerName(const QString& text) {
  setSearchText(issuedName_, text, PosTransactionsListTab::issued);
}

void PosTransactionsController::setIssuedCustomerPhone(const QString& text) {
  setSearchText(issuedPhone_, text, PosTransactionsListTab::issued);
}

void PosTransactionsController::setIssuedIrn(const QString& text) {
  setSearchText(issuedIrn_, text, PosTransactionsListTab::issued);
}

void PosTransactionsController::setDraftQuery(const QString& text) {
  setSearchText(draftQuery_, text, PosTransactionsListTab::drafts);
}

void PosTransactionsController::setDraftCustomerPhone(const QString& text) {
  setSearchText(draftPhone_, text, PosTransactionsListTab::drafts);
}

// The field is a reference to one of the five search texts, so all setters share the same check.
// Setting the same text again returns early and does not restart the pause. No signal is sent
// here; the panel hears of the result through the watched list providers.
void PosTransactionsController::setSearchText(QString& field, const QString& text, PosTransactionsListTab tab) {
  if (text == field) return;
  field = text;
  scheduleReload(tab);
}

// The reference belongs to the tab that is active now. After a tab change it still points to the
// former tab's values, so ask again instead of keeping it.
const CustomFieldValueList& PosTransactionsController::activeCustomFieldValues() const {
  return tab_ == PosTransactionsListTab::drafts ? draftCustomFields_ : issuedCustomFields_;
}

// Values are not compared with the old ones: each call redraws and restarts the pause, even when
// nothing differs.
void PosTransactionsController::setActiveCustomFieldValues(const CustomFieldValueList& values) {
  if (tab_ == PosTransactionsListTab::drafts) {
    draftCustomFields_ = values;
  } else {
    issuedCustomFields_ = values;
  }
  Q_EMIT changed();
  scheduleReload(tab_);
}

// Skips the pause because a switch is one press and not a run of keystrokes. The load takes the
// search texts as they stand, typed ones included.
void PosTransactionsController::setIncludeTableDrafts(bool on) {
  includeTableDrafts_ = on;
  Q_EMIT changed();
  loadDrafts();
}

// These are the filters the notifier holds, which may lag behind the typed texts until the timer
// fires. issuedSearchFilters() lays the current texts over them.
PosIssuedInvoiceFilters PosTransactionsController::issuedFilters() const {
  return container_->read(posTransactionsProvider).filters;
}

// The search texts and custom-field values inside the argument are ignored: the controller's own
// fields replace them, so a change in the filters bar cannot bring back an older search text.
void PosTransactionsController::applyIssuedFilters(const PosIssuedInvoiceFilters& changed) {
  spawn(container_, [&] { return container_->notifier(posTransactionsProvider).applyFilters(issuedSearchFilters(changed)); },
        "transactions.apply_filters");
}

void PosTransactionsController::scheduleIssuedReload() { scheduleReload(PosTransactionsListTab::issued); }

void PosTransactionsController::scheduleDraftReload() { scheduleReload(PosTransactionsListTab::drafts); }

bool PosTransactionsController::reloadPending() const { return debounce_->isActive(); }

void PosTransactionsController::scheduleReload(PosTransactionsListTab tab) {
  // One timer for both tabs: the latest change wins.
  pendingReload_ = tab;
  // Starting a running timer begins the pause again. With 400 ms, edits at 0, 300 and 600 ms cause
  // a single reload at 1000 ms.
  debounce_->start();
}

// Goes by the tab that was edited, not the one now active, so switching tabs during the pause does
// not send the reload to the wrong list. The issued branch takes the notifier's current filters
// and sends them back with the new texts laid over them.
void PosTransactionsController::fireReload() {
  if (pendingReload_ == PosTransactionsListTab::drafts) {
    loadDrafts();
    return;
  }
  applyIssuedFilters(issuedFilters());
}

void PosTransactionsController::loadDrafts() {
  spawn(container_, [&] { return container_->notifier(posDraftInvoicesProvider).load(draftFilters()); },
        "transactions.drafts");
}

// Replaces only these four values; the other filters pass through as given.
PosIssuedInvoiceFilters PosTransactionsController::issuedSearchFilters(const PosIssuedInvoiceFilters& filters) const {
  return filters.copyWith({.customerName = issuedName_,
                           .customerPhone = issuedPhone_,
                           .irn = issuedIrn_,
                           .customFieldValues = issuedCustomFields_});
}

// The values are given by position, so their order has to follow the one the type expects.
PosDraftInvoiceFilters PosTransactionsController::draftFilters() const {
  return PosDraftInvoiceFilters{draftQuery_, draftPhone_, includeTableDrafts_, draftCustomFields_};
}

// Hands over no filters, so a text still waiting for the timer is not part of this refresh; the
// timer goes on and applies it later.
void PosTransactionsController::reloadActive() {
  if (tab_ == PosTransactionsListTab::drafts) {
    spawn(container_, [&] { return container_->notifier(posDraftInvoicesProvider).refreshFromApi(); },
          "transactions.drafts_refresh");
  } else {
    spawn(container_, [&] { return container_->notifier(posTransactionsProvider).refreshFromApi(); },
          "transactions.refresh");
  }
}

void PosTransactionsController::loadMore() {
  if (tab_ == PosTransactionsListTab::drafts) {
    spawn(container_, [&] { return container_->notifier(posDraftInvoicesProvider).loadMore(); },
          "transactions.drafts_more");
  } else {
    spawn(container_, [&] { return container_->notifier(posTransactionsProvider).loadMore(); }, "transactions.more");
  }
}

// Keeps the order of the input and leaves the input itself unchanged. It needs no controller
// state, so it can be called without a panel.
QList<InvoiceRecord> PosTransactionsController::filtered(const QList<InvoiceRecord>& invoices,
                                                         const PosIssuedInvoiceFilters& filters) {
  QList<InvoiceRecord> out;
  for (const InvoiceRecord& invoice : invoices) {
    if (filters.matches(invoice)) out << invoice;
  }
  return out;
}

namespace {

// Only the marker "load_failed" is translated; any other text is shown as it came. An absent value
// means no error, while an empty string still counts as one.
std::optional<QString> shownError(const std::optional<QString>& error) {
  if (!error) return std::nullopt;
  if (*error == QLatin1String("load_failed")) return orvo::tr(QStringLiteral("pos.transactions.load_failed"));
  return error;
}

}  // namespace

// Builds a fresh snapshot from the active tab's provider state at each call, so there is no copy
// here to keep up to date.
PosTransactionsListView PosTransactionsController::activeList() const {
  PosTransactionsListView view;
  if (tab_ == PosTransactionsListTab::drafts) {
    const PosDraftInvoicesState& state = container_->read(posDraftInvoicesProvider);
    view.rows = state.invoices;
    view.error = shownError(state.error);
    view.hasMore = state.hasMore;
    view.initialLoading = state.initialLoading;
    view.isLoadingMore = state.isLoadingMore;
    view.isRefreshing = state.isRefreshing;
    view.unfilteredEmpty = state.invoices.isEmpty();
  } else {
    const PosTransactionsState& state = container_->read(posTransactionsProvider);
    // Issued rows are filtered once more on this side, whereas the draft rows are taken as the
    // notifier lists them.
    view.rows = filtered(state.invoices, state.filters);
    view.error = shownError(state.error);
    view.hasMore = state.hasMore;
    view.initialLoading = state.initialLoading;
    view.isLoadingMore = state.isLoadingMore;
    view.isRefreshing = state.isRefreshing;
    // Taken from the list before filtering. If three invoices are loaded and none matches, rows is
    // empty but this stays false, so the body shows neither the spinner nor the error in place of
    // the list.
    view.unfilteredEmpty = state.invoices.isEmpty();
  }
  return view;
}

bool PosTransactionsController::canPrintInvoice() const {
  return isPrintJobEnabled(container_->read(appSettingsProvider).printJobs, QString::fromLatin1(PrintJobSetting::kReceipt));
}

// Two switches have to agree: the app setting and the branch setting. The app setting is tested
// first and can refuse alone.
bool PosTransactionsController::smsAllowed() const {
  if (!container_->read(appSettingsProvider).showInvoiceSmsButton) return false;
  const std::optional<BranchPosSettings> branch = container_->read(branchPosSettingsProvider).valueOrNull();
  // With no branch value at hand, the app setting decides alone, so the button does not wait for
  // the branch settings.
  return !branch || branch->showSmsButton;
}

// Follows the same rule as smsAllowed(), with the WhatsApp switches of the app and the branch.
bool PosTransactionsController::whatsappAllowed() const {
  if (!container_->read(appSettingsProvider).showInvoiceWhatsappButton) return false;
  const std::optional<BranchPosSettings> branch = container_->read(branchPosSettingsProvider).valueOrNull();
  return !branch || branch->showWhatsappButton;
}

InvoiceRowActionContext PosTransactionsController::actionContext() const {
  // Filled by position, and the last three are all plain bools: swapping two would compile and
  // offer the wrong actions.
  return {tab_, canPrintInvoice(), smsAllowed(), whatsappAllowed()};
}

// Not a coroutine itself. It wraps this in a QPointer and moves the arguments on, so the running
// coroutine does not depend on the controller staying alive.
QCoro::Task<> PosTransactionsController::run(QString key, std::function<QCoro::Task<>()> action) {
  return runGuarded(QPointer<PosTransactionsController>(this), std::move(key), std::move(action));
}

// Takes its parameters by value because a coroutine keeps those in its frame, while references
// could dangle after the first wait.
QCoro::Task<> PosTransactionsController::runGuarded(QPointer<PosTransactionsController> self, QString key,
                                                    std::function<QCoro::Task<>()> action) {
  // A second press while the key is busy is dropped, not queued.
  if (!self || self->busyKeys_.contains(key)) co_return;
  self->busyKeys_.insert(key);
  Q_EMIT self->changed();
  std::exception_ptr failure;
  try {
    // The action stays in this frame until the end, which keeps everything its closure captured
    // alive while the task is awaited.
    auto running = action();
    co_await std::move(running);
  } catch (...) {
    // The failure is put aside so that the key is freed in one place for both outcomes. It is
    // thrown again at the end, also when the controller is gone.
    failure = std::current_exception();
  }
  // The wait may have outlasted the panel, so the pointer is tested again.
  if (self) {
    self->busyKeys_.remove(key);
    Q_EMIT self->changed();
  }
  if (failure) std::rethrow_exception(failure);
}

std::shared_ptr<PosViewContext> PosTransactionsController::viewContext() const {
  return posViewContextOf(view_.data());
}

void PosTransactionsController::showMessage(const QString& message, bool isError) {
  if (!view_ || message.isEmpty()) return;
  if (isError) {
    showPosErrorNotification(view_, message);
  } else {
    showPosNotification(view_, message);
  }
}

// The callback may be called long after the panel has closed, so it looks at the QPointer on each
// call and does nothing once the controller is gone. The const_cast is needed because
// showMessage() is not const.
std::function<void(const QString&, bool)> PosTransactionsController::messageCallback() const {
  QPointer<PosTransactionsController> self(const_cast<PosTransactionsController*>(this));
  return [self](const QString& message, bool isError) {
    if (self) self->showMessage(message, isError);
  };
}

void PosTransactionsController::trigger(InvoiceRowAction action, const InvoiceRecord& invoice) {
  const QString key = invoice.id + invoiceActionKeySuffix(action);
  // Capturing this by reference below binds to the container itself and not to the local name, so
  // the closures stay valid after trigger() returns, as long as the container lives.
  ProviderContainer& container = *container_;
  std::function<QCoro::Task<>()> work;
  switch (action) {
    case InvoiceRowAction::pay:
      work = [view = viewContext(), &container, invoice, callback = messageCallback()] {
        return payInvoiceTransaction(view, container, invoice, callback);
      };
      break;
    case InvoiceRowAction::cancel:
      work = [view = viewContext(), &container, invoice, callback = messageCallback()] {
        return cancelInvoiceTransaction(view, container, invoice, callback);
      };
      break;
    case InvoiceRowAction::deleteDraft:
      work = [view = viewContext(), &container, invoice, callback = messageCallback()] {
        return deleteDraftInvoiceTransaction(view, container, invoice, callback);
      };
      break;
    case InvoiceRowAction::print:
      work = [view = viewContext(), &container, id = invoice.id, callback = messageCallback()] {
        return printInvoiceTransaction(view, container, id, callback);
      };
      break;
    // Opening a draft needs the controller itself besides the message callback, since success has
    // to emit closeRequested().
    case InvoiceRowAction::openDraft:
      work = [self = QPointer<PosTransactionsController>(this), view = viewContext(), &container, invoice] {
        return openDraft(self, &container, view, invoice);
      };
      break;
    case InvoiceRowAction::sms:
      work = [view = viewContext(), &container, invoice, callback = messageCallback(), modern = modern_] {
        return sendInvoiceSmsTransaction(view, container, invoice, callback, modern);
      };
      break;
    case InvoiceRowAction::whatsapp:
      work = [view = viewContext(), &container, invoice, callback = messageCallback(), modern = modern_] {
        return sendInvoiceWhatsappTransaction(view, container, invoice, callback, modern);
      };
      break;
    // The preview changes the controller's own state, so it gets the QPointer and neither a view
    // context nor a callback.
    case InvoiceRowAction::preview:
      work = [self = QPointer<PosTransactionsController>(this), invoice] { return previewAction(self, invoice); };
      break;
  }
  // The action belongs to the container, not to the panel: a request already sent is followed through
  // (the lists and the live order catch up) when the panel closes meanwhile; the action's own steps stop
  // reporting once the panel is gone.
  spawn(container_, [&] { return run(key, std::move(work)); }, "transactions.action");
}

QCoro::Task<> PosTransactionsController::openDraft(QPointer<PosTransactionsController> self, ProviderContainer* container,
                                                   std::shared_ptr<PosViewContext> view, InvoiceRecord invoice) {
  const auto callback = [self](const QString& message, bool isError) {
    if (self) self->showMessage(message, isError);
  };
  // The callback and the invoice live in this frame, so they last until the opening has finished.
  auto opening = openDraftInvoiceTransaction(view, *container, invoice, callback);
  const bool opened = co_await std::move(opening);
  // An opening that reports false leaves the panel open.
  if (opened && self) Q_EMIT self->closeRequested();
}

// Collapsing only hides the lines: a fetch that is under way goes on and clears its own loading
// mark when it ends.
void PosTransactionsController::toggleExpand(const InvoiceRecord& invoice) {
  if (expanded_.contains(invoice.id)) {
    expanded_.remove(invoice.id);
    Q_EMIT changed();
    return;
  }
  const bool fetch = invoiceLinesNeedHydration(invoice.raw);
  expanded_.insert(invoice.id);
  // Marked before the fetch starts, because fetchLines() removes the mark at its end. Marking
  // afterwards could leave the row loading forever if the fetch finished at once.
  if (fetch) linesLoading_.insert(invoice.id);
  Q_EMIT changed();
  if (fetch) spawn(container_, [&] { return fetchLines(QPointer<PosTransactionsController>(this), container_, tab_, invoice.id); },
                   "transactions.lines");
}

// The tab is passed as it was at the press, so switching tabs during the fetch does not ask the
// other notifier for this invoice.
QCoro::Task<> PosTransactionsController::fetchLines(QPointer<PosTransactionsController> self,
                                                    ProviderContainer* container, PosTransactionsListTab tab,
                                                    QString invoiceId) {
  try {
    if (tab == PosTransactionsListTab::drafts) {
      auto fetching = container->notifier(posDraftInvoicesProvider).ensureInvoiceLines(invoiceId);
      co_await std::move(fetching);
    } else {
      auto fetching = container->notifier(posTransactionsProvider).ensureInvoiceLines(invoiceId, true);
      co_await std::move(fetching);
    }
  } catch (const std::exception& e) {
    // The listed copy stays; its lines are what is shown.
    qCWarning(lcTransactions) << "transactions.lines_failed" << invoiceId << e.what();
  }
  // Reached after success and after a logged failure alike, so the loading mark goes away in both
  // cases.
  if (!self) co_return;
  self->linesLoading_.remove(invoiceId);
  Q_EMIT self->changed();
}

void PosTransactionsController::onReturnLine(const InvoiceRecord& invoice, const InvoiceReturnLine& line) {
  // The guard is kept per line: a second return of the same line is ignored while the first runs,
  // but other lines of the invoice can be returned meanwhile.
  if (returningLines_.contains(line.lineId)) return;
  returningLines_.insert(line.lineId);
  Q_EMIT changed();
  spawn(container_, [&] { return returnLine(QPointer<PosTransactionsController>(this), container_, viewContext(), invoice, line, modern_); },
        "transactions.return_line");
}

// Releases the mark that onReturnLine() set before starting it, whether the return succeeds, is
// given up or fails. A failure is passed on only after the mark is removed, so the line can be
// tried again.
QCoro::Task<> PosTransactionsController::returnLine(QPointer<PosTransactionsController> self,
                                                    ProviderContainer* container, std::shared_ptr<PosViewContext> view,
                                                    InvoiceRecord invoice, InvoiceReturnLine line, bool modern) {
  const auto callback = [self](const QString& message, bool isError) {
    if (self) self->showMessage(message, isError);
  };
  std::exception_ptr failure;
  try {
    auto returning = returnInvoiceLineTransaction(view, *container, invoice, line, callback, modern);
    co_await std::move(returning);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    self->returningLines_.remove(line.lineId);
    Q_EMIT self->changed();
  }
  if (failure) std::rethrow_exception(failure);
}

// Shows the receipt in the sheet on the phone layout if the panel gave one, and otherwise in the
// controller's own preview state, where a second press closes it.
QCoro::Task<> PosTransactionsController::previewAction(QPointer<PosTransactionsController> self,
                                                        InvoiceRecord invoice) {
  if (!self) co_return;
  const std::optional<QString> irn = resolveInvoiceIrn(invoice.raw);
  QVariantMap args;
  // The IRN is used only for the title, with the invoice id standing in when it is absent or
  // empty. The preview itself is loaded by id.
  args.insert(QStringLiteral("irn"), irn && !irn->isEmpty() ? *irn : invoice.id);
  const QString title = orvo::tr(QStringLiteral("pos.transactions.preview_for"), args);
  if (self->layout_ == PosTransactionsLayout::mobile && self->previewSheet_) {
    // The sheet loads its own preview; the press lasts until it is closed.
    auto showing = self->previewSheet_(invoice.id, title);
    co_await std::move(showing);
    co_return;
  }
  // Closes only a preview that has finished loading. A press during a reload started by
  // reloadPreview() falls through and loads again.
  if (self->preview_.invoiceId == invoice.id && !self->preview_.loading) {
    self->closePreview();
    co_return;
  }
  // Must be set before the load: loadPreview() accepts an answer only if its invoice is the one
  // named here. It also clears the receipt and error of the invoice shown before.
  self->preview_ = InvoicePreviewState{invoice.id, std::nullopt, true, std::nullopt, title};
  Q_EMIT self->changed();
  // Awaited rather than started apart, so the preview key stays busy until the answer is in.
  auto loading = loadPreview(self, self->container_, invoice.id);
  co_await std::move(loading);
}

QCoro::Task<> PosTransactionsController::loadPreview(QPointer<PosTransactionsController> self,
                                                     ProviderContainer* container, QString invoiceId) {
  auto loading = loadInvoiceReceiptPreview(*container, invoiceId);
  const InvoiceReceiptPreviewAnswer answer = co_await std::move(loading);
  // An answer for an invoice that is no longer previewed is dropped.
  if (!self || self->preview_.invoiceId != invoiceId) co_return;
  // Both values are overwritten, so a good answer clears an earlier error and a failed one does
  // not leave an old receipt beside its error.
  self->preview_.preview = answer.preview;
  self->preview_.error = answer.error;
  self->preview_.loading = false;
  Q_EMIT self->changed();
}

// Resetting the state also disowns a load under way: no invoice is named any more, so its answer
// matches nothing and is dropped. The early return saves a redraw when nothing is previewed.
void PosTransactionsController::closePreview() {
  if (preview_ == InvoicePreviewState{}) return;
  preview_ = InvoicePreviewState{};
  Q_EMIT changed();
}

// Keeps the receipt already shown while the new one loads, clearing only the error. Without a
// previewed invoice there is nothing to load, and the check also guards the id read below.
void PosTransactionsController::reloadPreview() {
  if (!preview_.invoiceId) return;
  preview_.loading = true;
  preview_.error.reset();
  Q_EMIT changed();
  spawn(container_, [&] { return loadPreview(QPointer<PosTransactionsController>(this), container_, *preview_.invoiceId); },
        "transactions.preview");
}

}  // namespace orvo
