#pragma once

// The cashier session of this device's terminal, as the selling screens show it. The device knows its
// terminal (the record bound by the terminals of the back office) and remembers the id of the session it
// last saw open; a reload asks the back end for the terminal's open session, falls back on the branch's
// session list and then on the remembered id, and never drops a shown session because the back end could
// not be reached.
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/database/catalog_scope.h"
#include "core/models/business_shift.h"
#include "core/models/cashier_session.h"
#include "core/models/pos_session_info.h"
#include "core/providers/tenant_scope.h"
#include "features/pos/services/pos_session_summary_printing.h"
#include "platform/async/shared_task.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

class ApiException;

struct PosSessionState {
  PosSessionInfo info;                    // what the screens show
  std::optional<CashierSession> session;  // the current session, only while it is open
  bool isLoading = false;                 // a reload runs
  // The last reload could not reach the back end: what is shown is what was known before (nothing, at a
  // start without it), not what the back end holds.
  bool unreached = false;

  // Nothing known yet, loading: the value of each build.
  static PosSessionState loadingValue();
  // No company or branch: nothing known, not loading.
  static PosSessionState withoutCompany() { return {}; }
  // The same info and session, loading.
  PosSessionState asLoading() const;

  bool operator==(const PosSessionState&) const = default;
};

// The outcome of a close: the summary printed at close, none when nothing was printed.
struct SessionCloseResult {
  std::optional<PrintResult> printResult;

  bool operator==(const SessionCloseResult&) const = default;
};

class PosSessionNotifier : public Notifier<PosSessionState> {
public:
  // The loading value; starts afresh when the session key changes and reloads on the next turn.
  PosSessionState build(Ref& ref) override;

  // Reloads info and session. Callers during a reload share it, and reload once more only when this
  // device was bound to another terminal meanwhile.
  QCoro::Task<> refresh();
  // Opens a session on this device's terminal. Fails with ApiException "Company and branch must be
  // selected." or "No terminal registered on this device.", or with the back end's refusal. A refusal of
  // the business shift is retried once with the shift running now (or the first usable one, or none).
  QCoro::Task<> openSession(std::optional<QString> businessShiftId, double openingCash);
  // Closes the open session with the counted cash (nothing is sent without one). Fails with
  // CashierSessionCloseBlockedException while invoices of the session are open (unless `confirm`), or
  // with the back end's ApiException; nothing changes then.
  QCoro::Task<SessionCloseResult> closeSession(double countedCash, bool confirm = false);
  // Shows a session fetched elsewhere.
  QCoro::Task<> applySession(CashierSession session);
  // Reloads; true when an open session is now known.
  QCoro::Task<bool> syncExistingOpenSession();
  // Reloads (waiting at most `limit`) when the last reload could not reach the back end, so that a sale sent
  // now lands in the session the back end keeps open; nothing otherwise. Never fails.
  QCoro::Task<> refreshIfUnreached(std::chrono::milliseconds limit = std::chrono::seconds(5));

  // The failure says the terminal already has an open session.
  static bool isAlreadyOpenError(std::exception_ptr error);
  // The failure names the business shift: a field error under "business_shift_id", or a message
  // holding both "business shift" and "invalid".
  static bool isInvalidBusinessShiftError(const ApiException& error);

private:
  QCoro::Task<void> refreshOnce(Ref ref);
  QCoro::Task<std::optional<CashierSession>> findOpenSessionForTerminal(Ref ref, qint64 terminalId);
  QCoro::Task<std::optional<CashierSession>> resumeStoredSessionForTerminal(Ref ref, CatalogScope scope,
                                                                           qint64 terminalId);
  QCoro::Task<QList<BusinessShift>> loadShifts(Ref ref, CatalogScope scope);
  void setFromSession(const QString& cashier, const std::optional<CashierSession>& session,
                      const QString& registerLabel, const QList<BusinessShift>& shifts, qint64 terminalId,
                      bool unreached = false);
  std::optional<qint64> storedTerminalId(Ref& ref);
  QString cashierName(Ref& ref);

  SharedTask<void> inFlight_;
  int inFlightId_ = 0;
};

extern const NotifierProvider<PosSessionNotifier> posSessionProvider;

// The running time of a session: "—" without a start; "0h 0m" for a start ahead; else whole hours and
// the minutes left ("2h 5m"), measured on the process clock.
QString posSessionDurationLabel(const std::optional<QDateTime>& start);
// The same with the units of the screen's language, as the session's cards and toolbar show it.
QString posSessionDurationText(const std::optional<QDateTime>& start);

}  // namespace orvo
