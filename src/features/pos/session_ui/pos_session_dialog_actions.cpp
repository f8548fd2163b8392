#include "features/pos/session_ui/pos_session_dialog_actions.h"

#include <QStringList>

#include <variant>

#include "core/device/business_shifts_local_first.h"
#include "core/device/device_store_providers.h"
#include "core/device/pos_operational_storage.h"
#include "core/models/api_exception.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/models/terminal_record.h"
#include "core/providers/global_providers.h"
#include "core/providers/session_api_providers.h"
#include "core/services/business_shifts_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "features/auth/sign_out_from_app.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/services/pos_passcode_guard.h"
#include "features/pos/services/pos_session_close_blockers.h"
#include "features/pos/services/pos_settings_page.h"
#include "features/pos/session_ui/pos_session_dialog_entries.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"

namespace orvo {
namespace {

using SharedCloseResult = std::shared_ptr<std::optional<SessionCloseResult>>;

// A failure that escaped a flow: an ApiException's plain message, else the user-facing text of it.
void toastFailure(PosViewContext& view, const std::exception_ptr& error) {
  if (!view.isMounted()) return;
  QString text;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    text = e.message();
  } catch (...) {
    text = ApiJson::messageFor(error, ApiJson::defaultFailureMessage());
  }
  if (text.trimmed().isEmpty()) text = ApiJson::defaultFailureMessage();
  view.showNotification(text, PosNotificationKind::error);
}

// The branch's business shifts, local first.
QCoro::Task<QList<BusinessShift>> loadShifts(ProviderContainer* container) {
  const std::shared_ptr<SessionStorage> storage = container->read(sessionStorageProvider);
  const std::shared_ptr<BusinessShiftsApi> api = container->read(businessShiftsApiProvider);
  const std::shared_ptr<PosOperationalStorage> device = container->read(posOperationalStorageProvider);
  FetchBusinessShifts fetch = [api] { return api->fetchShifts(true); };
  auto loading = loadBusinessShiftsLocalFirst(std::move(fetch), storage->companyId(), storage->branchId(), *device);
  co_return co_await std::move(loading);
}

// The terminal this device holds for the selected company and branch; none without one.
std::optional<TerminalRecord> deviceTerminal(ProviderContainer& container) {
  const std::shared_ptr<SessionStorage> session = container.read(sessionStorageProvider);
  const QString company = session->companyId().value_or(QString()).trimmed();
  const QString branch = session->branchId().value_or(QString()).trimmed();
  if (company.isEmpty() || branch.isEmpty()) return std::nullopt;
  const std::optional<TerminalRecord> terminal =
      container.read(posOperationalStorageProvider)->getTerminal(company, branch);
  if (!terminal || terminal->id <= 0) return std::nullopt;
  return terminal;
}

// Whether the session state names the terminal the device holds (or, like the device, none).
bool stateMatchesDevice(ProviderContainer& container) {
  const PosSessionInfo info = container.read(posSessionProvider).info;
  const std::optional<TerminalRecord> terminal = deviceTerminal(container);
  if (!terminal) return !info.hasTerminal;
  return info.hasTerminal && info.terminalId == terminal->id;
}

// The terminal the session state names, when the device still holds it.
std::optional<QString> currentTerminalName(ProviderContainer* container) {
  if (!deviceTerminal(*container)) return std::nullopt;
  const PosSessionInfo info = container->read(posSessionProvider).info;
  if (!info.hasTerminal) return std::nullopt;
  return info.registerName;
}

// Opens the session; a refusal because one is open already counts as opened once the open session is
// found. After any other refusal the session state is brought in line with the device's terminal, so the
// dialog names no terminal the device no longer holds.
QCoro::Task<void> handleOpen(ProviderContainer* container, double openingCash, std::optional<QString> shiftId) {
  PosSessionNotifier& sessions = container->notifier(posSessionProvider);
  std::exception_ptr failure;
  try {
    auto opening = sessions.openSession(shiftId, openingCash);
    co_await std::move(opening);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (PosSessionNotifier::isAlreadyOpenError(failure)) {
    auto syncing = sessions.syncExistingOpenSession();
    if (co_await std::move(syncing)) co_return;
  }
  if (!stateMatchesDevice(*container)) {
    try {
      auto refreshing = sessions.refresh();
      co_await std::move(refreshing);
    } catch (...) {
      // The refusal is what the cashier hears of.
    }
  }
  std::rethrow_exception(failure);
}

// A close call; its answer becomes the flow's close result.
QCoro::Task<void> closeStep(ProviderContainer* container, SharedCloseResult result, double countedCash, bool confirm) {
  auto closing = container->notifier(posSessionProvider).closeSession(countedCash, confirm);
  *result = co_await std::move(closing);
}

// What the open-invoices dialog's closes send: the cash counted in the close dialog, until a row is paid.
// A payment may put cash in the drawer after it was counted, so the next close asks for the count again
// (with a note why) and sends that; a close refused again for open invoices keeps the new count.
struct BlockerCloseCount {
  double countedCash = 0;
  bool paidSinceCounted = false;
};

QCoro::Task<void> payRow(std::shared_ptr<PosViewContext> view, ProviderContainer* container,
                         std::shared_ptr<BlockerCloseCount> count, OpenInvoiceBlocker blocker) {
  auto paying = payOpenInvoiceBlockerRow(view, *container, std::move(blocker));
  co_await std::move(paying);
  count->paidSinceCounted = true;
}

QCoro::Task<void> blockerClose(std::shared_ptr<PosViewContext> view, ProviderContainer* container, bool modern,
                               std::shared_ptr<BlockerCloseCount> count, SharedCloseResult result, bool confirm) {
  if (!count->paidSinceCounted) {
    auto closing = closeStep(container, result, count->countedCash, confirm);
    co_await std::move(closing);
    co_return;
  }
  if (!view->isMounted()) throw PosBlockerActionDeclined();
  PosCloseSessionStep close = [container, result, confirm](double counted) {
    return startOwned(*container, [&] { return closeStep(container, result, counted, confirm); });
  };
  const QString note = orvo::tr(QStringLiteral("pos.session.count_again_after_payment"));
  auto dialog = modern ? showPosModernCloseSessionDialog(view->widget(), close, note)
                       : showPosCloseSessionDialog(view->widget(), close, note);
  const CloseSessionDialogOutcome outcome = co_await std::move(dialog);
  if (std::holds_alternative<CloseSessionDialogSuccess>(outcome)) co_return;
  if (const auto* blocked = std::get_if<CloseSessionDialogBlocked>(&outcome)) {
    count->countedCash = blocked->countedCash;
    count->paidSinceCounted = false;
    throw blocked->error;
  }
  // Not counted again: nothing was sent, and the open invoices stay listed.
  throw PosBlockerActionDeclined();
}

// A draft's release behind its passcode. A refused passcode releases nothing, and says so to the
// dialog, which keeps the row: the draft is still open.
QCoro::Task<void> releaseRow(std::shared_ptr<PosViewContext> view, ProviderContainer* container, bool modern,
                             OpenInvoiceBlocker blocker) {
  auto asking = verifyPosPasscodeForAction(view, *container, PosPasscodeAction::releaseOpenInvoice, modern);
  if (!co_await std::move(asking)) throw PosBlockerActionDeclined();
  auto releasing = releaseOpenInvoiceBlockerRow(*container, std::move(blocker));
  co_await std::move(releasing);
}

// The summary's session again: the terminal's open session when it is the one shown (and then in the
// session state too), else the one the summary was opened with.
QCoro::Task<std::optional<CashierSession>> refreshSummarySession(ProviderContainer* container,
                                                                 std::shared_ptr<CashierSessionsApi> api,
                                                                 qint64 terminalId, CashierSession shown) {
  if (terminalId > 0) {
    auto asking = api->current(terminalId);
    const std::optional<CashierSession> current = co_await std::move(asking);
    if (current && current->numericId() == shown.numericId()) {
      auto applying = container->notifier(posSessionProvider).applySession(*current);
      co_await std::move(applying);
      co_return current;
    }
  }
  co_return shown;
}

// The summary's movements: those the current session carries, else the back end's list for the shown
// session.
QCoro::Task<QList<CashMovement>> loadSummaryMovements(ProviderContainer* container,
                                                      std::shared_ptr<CashierSessionsApi> api, CashierSession shown) {
  const std::optional<CashierSession> current = container->read(posSessionProvider).session;
  const CashierSession& source = current ? *current : shown;
  if (const std::optional<QList<CashMovement>> embedded = source.embeddedCashMovements()) co_return *embedded;
  auto fetching = api->fetchCashMovements(shown.id);
  co_return co_await std::move(fetching);
}

}  // namespace

// ---- open ------------------------------------------------------------------------------------------

QCoro::Task<> PosSessionDialogActions::openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                   bool modern) {
  ProviderContainer* scope = &container;
  std::exception_ptr failure;
  try {
    // The session state may name a terminal the device no longer holds (removed in the back office since),
    // or miss one registered since: the device's own record decides, so the state follows it first.
    if (!stateMatchesDevice(container)) {
      auto refreshing = container.notifier(posSessionProvider).refresh();
      co_await std::move(refreshing);
      if (!view->isMounted()) co_return;
    }
    const PosSessionState first = container.read(posSessionProvider);
    if (!first.info.hasTerminal) {
      view->showNotification(orvo::tr(QStringLiteral("pos.session.register_terminal_first")), PosNotificationKind::neutral);
      auto page = container.read(posSettingsPageProvider)->open(view, PosSettingsPage::kTerminalSection);
      co_await std::move(page);
      if (!view->isMounted()) co_return;
      auto refreshing = container.notifier(posSessionProvider).refresh();
      co_await std::move(refreshing);
      if (!view->isMounted()) co_return;
      if (!container.read(posSessionProvider).info.hasTerminal) co_return;
    }
    if (first.info.isOpen) co_return;

    auto asking = verifyPosPasscodeForAction(view, container, PosPasscodeAction::openSession, modern);
    const bool granted = co_await std::move(asking);
    if (!granted || !view->isMounted()) co_return;

    const QString registerName = container.read(posSessionProvider).info.registerName;
    PosShiftLoader shifts = [scope] { return loadShifts(scope); };
    PosOpenSessionStep open = [scope](double cash, std::optional<QString> shiftId) {
      // The step belongs to the providers' container: it outlives a dismissed dialog, never the container.
      return startOwned(*scope, [&] { return handleOpen(scope, cash, std::move(shiftId)); });
    };
    PosTerminalNamer terminalNow = [scope] { return currentTerminalName(scope); };
    auto dialog = modern ? showPosModernOpenSessionDialog(view->widget(), shifts, open, registerName, terminalNow)
                         : showPosOpenSessionDialog(view->widget(), shifts, open, registerName, terminalNow);
    const bool opened = co_await std::move(dialog);
    if (!opened || !view->isMounted()) co_return;
    view->showNotification(orvo::tr(QStringLiteral("pos.session.opened_success")), PosNotificationKind::success);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (PosSessionNotifier::isAlreadyOpenError(failure)) {
    bool synced = false;
    try {
      auto syncing = container.notifier(posSessionProvider).syncExistingOpenSession();
      synced = co_await std::move(syncing);
    } catch (...) {
      synced = false;
    }
    if (synced) {
      if (view->isMounted()) {
        view->showNotification(orvo::tr(QStringLiteral("pos.session.synced_existing")), PosNotificationKind::success);
      }
      co_return;
    }
  }
  toastFailure(*view, failure);
}

// ---- close -----------------------------------------------------------------------------------------

QCoro::Task<> PosSessionDialogActions::closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                    bool modern) {
  ProviderContainer* scope = &container;
  std::exception_ptr failure;
  try {
    if (!container.read(posSessionProvider).info.isOpen) co_return;

    // A sale whose answer never came is settled first (the count would miss it): an order it
    // puts back is then among the open tabs.
    auto settling = settleSalesBeforeSessionClose(view, container);
    co_await std::move(settling);
    if (!view->isMounted()) co_return;
    std::vector<OrderTabCloseBlocker> tabs = buildOrderTabCloseBlockers(container);
    if (!tabs.empty()) {
      auto listing = showPosCloseSessionOrderTabsDialog(view->widget(), std::move(tabs), modern);
      co_await std::move(listing);
      co_return;
    }
    if (const std::optional<QString> local = buildSessionCloseClientBlockerMessage(container)) {
      view->showNotification(*local, PosNotificationKind::error);
      co_return;
    }

    auto result = std::make_shared<std::optional<SessionCloseResult>>();
    auto asking = verifyPosPasscodeForAction(view, container, PosPasscodeAction::closeSession, modern);
    const bool granted = co_await std::move(asking);
    if (!granted || !view->isMounted()) co_return;

    PosCloseSessionStep close = [scope, result](double counted) {
      return startOwned(*scope, [&] { return closeStep(scope, result, counted, false); });
    };
    auto dialog = modern ? showPosModernCloseSessionDialog(view->widget(), close)
                         : showPosCloseSessionDialog(view->widget(), close);
    const CloseSessionDialogOutcome outcome = co_await std::move(dialog);
    if (!view->isMounted()) co_return;
    if (const auto* blocked = std::get_if<CloseSessionDialogBlocked>(&outcome)) {
      auto blocking = handleOpenInvoicesBlocker(view, container, blocked->error, modern, blocked->countedCash);
      co_await std::move(blocking);
      co_return;
    }
    if (std::holds_alternative<CloseSessionDialogSuccess>(outcome)) {
      showCloseSuccess(*view, *result);
      auto leaving = maybeLogoutAfterClose(view, container);
      co_await std::move(leaving);
    }
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  toastFailure(*view, failure);
}

QCoro::Task<> PosSessionDialogActions::handleOpenInvoicesBlocker(std::shared_ptr<PosViewContext> view,
                                                                 ProviderContainer& container,
                                                                 CashierSessionCloseBlockedException error, bool modern,
                                                                 double countedCash) {
  ProviderContainer* scope = &container;
  auto result = std::make_shared<std::optional<SessionCloseResult>>();
  // Further closes send the cash counted in the close dialog, or counted again after a payment.
  auto count = std::make_shared<BlockerCloseCount>(BlockerCloseCount{countedCash, false});
  PosBlockerRowAction release = [view, scope, modern](OpenInvoiceBlocker blocker) {
    return releaseRow(view, scope, modern, std::move(blocker));
  };
  PosBlockerRowAction pay = [view, scope, count](OpenInvoiceBlocker blocker) {
    return payRow(view, scope, count, std::move(blocker));
  };
  PosBlockerCloseAction closeAgain = [view, scope, modern, count, result] {
    return blockerClose(view, scope, modern, count, result, false);
  };
  PosBlockerCloseAction closeAnyway = [view, scope, modern, count, result] {
    return blockerClose(view, scope, modern, count, result, true);
  };
  auto dialog = showPosCloseSessionOpenInvoicesDialog(view->widget(), error.message(), closeAnyway, pay, release,
                                                      closeAgain, error.blockers());
  const PosCloseSessionOpenInvoicesResult answer = co_await std::move(dialog);
  if (!answer.closed || !view->isMounted()) co_return;
  showCloseSuccess(*view, *result);
  auto leaving = maybeLogoutAfterClose(view, container);
  co_await std::move(leaving);
}

void PosSessionDialogActions::showCloseSuccess(PosViewContext& view, const std::optional<SessionCloseResult>& result) {
  const QString closed = orvo::tr(QStringLiteral("pos.session.closed_success"));
  QStringList parts{closed};
  bool printFailed = false;
  if (result && result->printResult) {
    const PrintResult& print = *result->printResult;
    if (print.success) {
      parts << orvo::tr(QStringLiteral("pos.session.summary_print_sent"));
    } else {
      const QString message = print.message.value_or(QString()).trimmed();
      if (!message.isEmpty()) {
        view.showNotification(closed + QLatin1Char(' ') + message, PosNotificationKind::warning);
        return;
      }
      parts << orvo::tr(QStringLiteral("pos.session.summary_print_failed"));
      printFailed = true;
    }
  }
  view.showNotification(parts.join(QLatin1Char(' ')), printFailed ? PosNotificationKind::warning : PosNotificationKind::neutral);
}

QCoro::Task<> PosSessionDialogActions::maybeLogoutAfterClose(std::shared_ptr<PosViewContext> view,
                                                             ProviderContainer& container) {
  if (!container.read(appSettingsProvider).logoutOnSessionClose || !view->isMounted()) co_return;
  auto signingOut = signOutFromApp(&container, QPointer<QWidget>(view->widget()));
  co_await std::move(signingOut);
}

// ---- summary ---------------------------------------------------------------------------------------

QCoro::Task<> PosSessionDialogActions::showSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                   bool modern) {
  ProviderContainer* scope = &container;
  std::exception_ptr failure;
  try {
    const PosSessionState state = container.read(posSessionProvider);
    if (!state.info.isOpen || !state.session) {
      view->showNotification(orvo::tr(QStringLiteral("pos.session.open_first")), PosNotificationKind::neutral);
      co_return;
    }
    auto asking = verifyPosPasscodeForAction(view, container, PosPasscodeAction::viewCashierSession, modern);
    const bool granted = co_await std::move(asking);
    if (!granted || !view->isMounted()) co_return;

    const qint64 terminalId = state.info.terminalId.value_or(0);
    const std::shared_ptr<CashierSessionsApi> api = container.read(cashierSessionsApiProvider);
    const CashierSession session = *state.session;
    PosSessionRefresher refresh = [scope, api, terminalId, session] {
      return refreshSummarySession(scope, api, terminalId, session);
    };
    PosMovementsLoader movements = [scope, api, session] { return loadSummaryMovements(scope, api, session); };
    auto dialog = modern ? showPosModernSessionSummaryDialog(container, view->widget(), session, movements, refresh, state.info)
                         : showPosSessionSummaryDialog(container, view->widget(), true, session, movements, refresh,
                                                       state.info);
    co_await std::move(dialog);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  toastFailure(*view, failure);
}

}  // namespace orvo
