#pragma once

// How the session flows open their dialogs: each over a blurred backdrop of the calling view's window,
// completing when the dialog closes.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

#include "core/models/cashier_session.h"
#include "core/models/open_invoice_blocker.h"
#include "core/models/pos_session_info.h"
#include "features/pos/providers/pos_order_tabs_provider.h"
#include "features/pos/session_ui/close_session_dialog_outcome.h"
#include "features/pos/session_ui/pos_close_session_blocker_dialogs.h"
#include "features/pos/session_ui/pos_close_session_dialog.h"
#include "features/pos/session_ui/pos_open_session_dialog.h"
#include "features/pos/session_ui/pos_session_summary_dialog.h"

class QWidget;

namespace orvo {

class ProviderContainer;

// True only when the dialog closed after its open step completed; false when cancelled or dismissed.
// `currentTerminal`, when given, names the device's terminal after a failed open (see PosOpenSessionDialog).
QCoro::Task<bool> showPosOpenSessionDialog(const QWidget* context, PosShiftLoader loadShifts, PosOpenSessionStep open,
                                           QString registerName, PosTerminalNamer currentTerminal = {});
QCoro::Task<bool> showPosModernOpenSessionDialog(const QWidget* context, PosShiftLoader loadShifts,
                                                 PosOpenSessionStep open, QString registerName,
                                                 PosTerminalNamer currentTerminal = {});

// The dialog's outcome; CloseSessionDialogCancelled when it was dismissed. `note`, when given, says above
// the amount why it is asked for.
QCoro::Task<CloseSessionDialogOutcome> showPosCloseSessionDialog(const QWidget* context, PosCloseSessionStep close,
                                                                 QString note = {});
QCoro::Task<CloseSessionDialogOutcome> showPosModernCloseSessionDialog(const QWidget* context, PosCloseSessionStep close,
                                                                       QString note = {});

// Not dismissed by a tap outside; not closed when it went away without an answer.
QCoro::Task<PosCloseSessionOpenInvoicesResult> showPosCloseSessionOpenInvoicesDialog(
    const QWidget* context, QString message, PosBlockerCloseAction closeAnyway, PosBlockerRowAction pay,
    PosBlockerRowAction release, PosBlockerCloseAction closeAgain, QList<OpenInvoiceBlocker> blockers);

QCoro::Task<void> showPosCloseSessionOrderTabsDialog(const QWidget* context, std::vector<OrderTabCloseBlocker> blockers,
                                                     bool modern);

// The summary dialogs (a tap outside closes them).
QCoro::Task<void> showPosSessionSummaryDialog(ProviderContainer& container, const QWidget* context,
                                              bool allowMovementEdits, CashierSession session,
                                              PosMovementsLoader loadMovements, PosSessionRefresher refreshSession,
                                              PosSessionInfo info);
QCoro::Task<void> showPosModernSessionSummaryDialog(ProviderContainer& container, const QWidget* context,
                                                    CashierSession session, PosMovementsLoader loadMovements,
                                                    PosSessionRefresher refreshSession, PosSessionInfo info);

}  // namespace orvo
