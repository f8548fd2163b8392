/*
 * Shows the session list held by mgmtCashierSessionsProvider and starts the work its buttons ask
 * for. The constructor builds the frame, note, table and load-more controls before it watches the
 * providers, since the callbacks use those widgets. A new list state is copied into state_ and
 * drawn by redraw(); refresh and load more go to the notifier and come back as another state.
 * Viewing and printing run as static coroutines that hold the view through a QPointer, so it may
 * be destroyed while they wait. selectedId_ and printingId_ are kept here and handed to the table
 * again on redraw.
 */
#include "features/management/widgets/sessions/management_cashier_sessions_view.h"

#include <QLabel>
#include <QPushButton>

#include <tuple>

#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/models/pos_session_info.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/app_providers.h"
#include "core/providers/printing_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/services/cashier_sessions_api.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/api_json.h"
#include "core/utils/session_totals.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/sessions/cashier_sessions_table.h"
#include "features/management/widgets/shared/management_list_body.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/pos/session_ui/pos_session_dialog_entries.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

// The summary dialog's session loader from the back office: the listed session as it is.
QCoro::Task<std::optional<CashierSession>> listedSession(CashierSession session) { co_return session; }

// Rethrows the stored exception so that its type picks the text: an ApiException gives its own
// display message, anything else goes through ApiJson. The pointer must not be null, because
// rethrow_exception requires an exception.
QString printFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.displayMessage();
  } catch (...) {
    return ApiJson::messageFor(std::current_exception());
  }
}

}  // namespace

// The frame comes first because the note and the list body are placed in it, and the table is
// created inside that body before the body is told to use it.
ManagementCashierSessionsView::ManagementCashierSessionsView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("managementCashierSessionsView"));
  std::tie(frame_, toolbar_) = fillWithListFrame(this, QStringLiteral("cashierSessionsToolbar"));

  offlineNote_ = new QLabel(orvo::tr(QStringLiteral("management.cashier_sessions.offline_cache")));
  offlineNote_->setObjectName(QStringLiteral("cashierSessionsOfflineNote"));
  offlineNote_->setWordWrap(true);
  offlineNote_->setContentsMargins(12, 6, 12, 6);
  QFont noteFont = offlineNote_->font();
  noteFont.setPixelSize(12);
  offlineNote_->setFont(noteFont);
  QPalette notePalette = offlineNote_->palette();
  notePalette.setColor(QPalette::WindowText, QColor(0x77, 0x77, 0x77));
  offlineNote_->setPalette(notePalette);
  offlineNote_->setVisible(false);
  frame_->setNote(offlineNote_);

  body_ = new ManagementListBody(frame_, QStringLiteral("cashierSessions"),
                                 {QStringLiteral("management.cashier_sessions.load_more"),
                                  QStringLiteral("management.cashier_sessions.loading_more")});
  table_ = new CashierSessionsTable([this](const CashierSession& session) { viewSession(session); },
                                    [this](const CashierSession& session) { printSession(session); }, body_);
  body_->setTable(table_);
  // The view keeps the chosen id itself, so redraw() can mark the row again after new sessions are
  // set.
  connect(table_, &CashierSessionsTable::selected, this, [this](const QString& id) {
    selectedId_ = id;
    table_->setSelectedId(id);
  });
  connect(body_->loadMoreButton(), &QPushButton::clicked, this, [this] {
    spawn(container_, [&] { return container_.notifier(mgmtCashierSessionsProvider).loadMore(); },
          "cashier_sessions.load_more");
  });
  table_->setFooter(body_->loadMoreBox());
  connect(body_->retryButton(), &QPushButton::clicked, this, &ManagementCashierSessionsView::refresh);

  consumer_ = new Consumer(this, container_);
  // Printing follows the receipt print job setting, so a change of that setting reaches the table
  // without loading the list again.
  consumer_->watch(appSettingsProvider, [this](const AppSettings& settings) {
    table_->setPrintAllowed(isPrintJobEnabled(settings.printJobs, QString::fromLatin1(PrintJobSetting::kReceipt)));
  });
  // No value yet counts as online.
  consumer_->watch(isOnlineProvider, [this](const AsyncValue<bool>& online) {
    // An empty optional differs from one that holds false, so offline_ becomes true just for a
    // known false.
    offline_ = online.valueOrNull() == std::optional<bool>(false);
    updateNote();
  });
  consumer_->watch(mgmtCashierSessionsProvider, [this](const MgmtCashierSessionsState& state) {
    state_ = state;
    redraw();
  });
  // The QPointer covers a view destroyed before the callback runs: it then finds null and starts
  // no load.
  afterFirstFrame(this, [self = QPointer<ManagementCashierSessionsView>(this)] {
    if (self) spawn(self->container_, [&] { return self->container_.notifier(mgmtCashierSessionsProvider).load(); },
                    "cashier_sessions.load");
  });
}

// isVisibleTo(this) tells whether the note would show once the view does, so the answer holds even
// while the view itself is hidden.
bool ManagementCashierSessionsView::showsOfflineNote() const { return offlineNote_->isVisibleTo(this); }

// Depends on both offline_ and state_, so the online watcher and redraw() each call it. Offline
// with an empty list leaves the note hidden.
void ManagementCashierSessionsView::updateNote() { offlineNote_->setVisible(offline_ && !state_.sessions.isEmpty()); }

// Draws by precedence: loading or error first, then the empty text, then the table. The early
// returns leave the table's old rows as they were, because nothing is set on it before the last
// step.
void ManagementCashierSessionsView::redraw() {
  const MgmtCashierSessionsState& state = state_;
  updateNote();
  // Rebuilds the tools on the first draw and afterwards when the refreshing flag flips, so a
  // change such as another loaded page leaves the buttons in place.
  if (!toolbarBuilt_ || toolbarBusy_ != state.isRefreshing) {
    toolbarBuilt_ = true;
    toolbarBusy_ = state.isRefreshing;
    toolbar_->setTools(managementListTools(QStringLiteral("cashier_sessions"), toolbarBusy_, [this] { refresh(); }));
  }

  const bool empty = state.sessions.isEmpty();
  if (body_->showLoadingOrError(state.initialLoading || state.isRefreshing, empty, state.error,
                                QStringLiteral("management.cashier_sessions.load_failed"))) {
    return;
  }
  if (empty) {
    frame_->showEmpty(orvo::tr(QStringLiteral("management.cashier_sessions.empty")));
    return;
  }
  table_->setSessions(state.sessions);
  // The selection and the printing mark are set after the rows, so they are applied against the
  // new list.
  table_->setSelectedId(selectedId_);
  table_->setPrintingId(printingId_);
  body_->showTable(state.hasMore, state.isLoadingMore);
}

void ManagementCashierSessionsView::refresh() {
  spawn(container_, [&] { return container_.notifier(mgmtCashierSessionsProvider).refreshFromApi(); },
        "cashier_sessions.refresh");
}

void ManagementCashierSessionsView::viewSession(const CashierSession& session) {
  spawn(container_, [&] { return runView(QPointer<ManagementCashierSessionsView>(this), &container_, session); },
        "cashier_sessions.view");
}

// The session is taken by value and lives in the coroutine's frame until the dialog ends, even if
// the table replaces its list meanwhile.
QCoro::Task<> ManagementCashierSessionsView::runView(QPointer<ManagementCashierSessionsView> self,
                                                     ProviderContainer* container, CashierSession session) {
  if (!self) co_return;
  const std::shared_ptr<CashierSessionsApi> api = container->read(cashierSessionsApiProvider);
  const PosSessionInfo info = PosSessionInfo::fromCashierSession(session);
  // The loader holds its own share of the API object and a copy of the id, so it does not depend
  // on this function's locals when the dialog calls it.
  PosMovementsLoader movements = [api, id = session.id] { return api->fetchCashMovements(id); };
  PosSessionRefresher listed = [session] { return listedSession(session); };
  auto dialog = showPosSessionSummaryDialog(*container, self.data(), false, session, std::move(movements),
                                            std::move(listed), info);
  co_await std::move(dialog);
}

// printingId_ is both the lock and the busy mark. It is set before the coroutine starts, so a
// second click finds it filled and returns; runPrint() clears it at the end.
void ManagementCashierSessionsView::printSession(const CashierSession& session) {
  if (!printingId_.isEmpty()) return;
  printingId_ = session.id;
  table_->setPrintingId(printingId_);
  spawn(container_, [&] { return runPrint(QPointer<ManagementCashierSessionsView>(this), &container_, session); },
        "cashier_sessions.print");
}

// Fetches the session anew, then its cash movements, then prints, each step waiting for the one
// before. An exception skips the remaining steps and reaches the catch below. The view is not
// needed until the result is reported, so the work goes on if it is destroyed.
QCoro::Task<> ManagementCashierSessionsView::runPrint(QPointer<ManagementCashierSessionsView> self,
                                                      ProviderContainer* container, CashierSession session) {
  try {
    const std::shared_ptr<CashierSessionsApi> api = container->read(cashierSessionsApiProvider);
    auto fetching = api->fetchSession(session.id);
    const CashierSession fresh = preserveSessionSummaryTotals(co_await std::move(fetching), session);
    auto listing = api->fetchCashMovements(session.id);
    QList<CashMovement> movements = co_await std::move(listing);
    const std::shared_ptr<PosPrintService> printer = container->read(posPrintServiceProvider);
    auto printing = printer->printSessionSummaryFromSession(std::move(movements), fresh);
    const PrintResult result = co_await std::move(printing);
    if (!self) co_return;
    if (result.success) {
      // A session numbered 12 is reported as 12; an id that yields no positive number is reported
      // as 0.
      const qint64 number = session.numericId();
      self->showMessage(orvo::tr(QStringLiteral("management.cashier_sessions.print_sent"),
                                 {{QStringLiteral("id"), number > 0 ? number : 0}}),
                        false);
    } else {
      // The print result's own message is preferred; a missing or empty one falls back to the
      // general text.
      self->showMessage(result.message && !result.message->isEmpty()
                            ? *result.message
                            : orvo::tr(QStringLiteral("management.cashier_sessions.print_failed")),
                        true);
    }
  } catch (...) {
    if (self) self->showMessage(printFailureText(std::current_exception()), true);
  }
  if (!self) co_return;
  // Reached after success, a refused print and an exception alike, so another print can start.
  self->printingId_.clear();
  self->table_->setPrintingId(QString());
}

void ManagementCashierSessionsView::showMessage(const QString& text, bool isError) { showListMessage(this, text, isError); }

}  // namespace orvo
