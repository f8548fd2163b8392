#pragma once

// What keeps a cashier session from closing, and the row actions of the open invoices the back end names
// when it refuses a close: release a draft from its table, or pay an open invoice.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/open_invoice_blocker.h"
#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

// The local reasons, joined by one blank: a cart with lines ("pos.session.close_blocked_cart"), then an
// order continuing a draft ("pos.session.close_blocked_draft"), then a sale of this branch whose answer never
// came and that is not settled yet ("pos.session.close_blocked_sale": the session's count would miss it);
// none when nothing blocks.
std::optional<QString> buildSessionCloseClientBlockerMessage(ProviderContainer& container);

// Before a session closes, a sale of this branch whose answer never came is settled as the selling screen's
// start settles it: asked of the back end, and the cashier asked where only they can tell. Nothing when none
// waits.
QCoro::Task<> settleSalesBeforeSessionClose(std::shared_ptr<PosViewContext> view, ProviderContainer& container);

// Releases the blocker's draft from its table, then refreshes the table board and the session. Fails with
// ApiException "Could not find this draft. Try Tables → Release, or close session anyway." without an id
// to act on, or with the release's failure.
QCoro::Task<> releaseOpenInvoiceBlockerRow(ProviderContainer& container, OpenInvoiceBlocker blocker);

// Pays the blocker's invoice in full in the open session, then reloads the session. With a cash and a
// card method (or any two) the split-payment dialog decides how; with fewer the branch's one method (cash
// when it has none) pays it all. Fails with ApiException "Open a cashier session first.", "Could not
// resolve this invoice. Pay from Transactions or close session anyway.", "Invalid invoice amount." (no
// amount above 0 on the blocker or the invoice), "Payment cancelled." (the dialog was closed), or the
// back end's failure. Pays nothing once the view is gone.
QCoro::Task<> payOpenInvoiceBlockerRow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                       OpenInvoiceBlocker blocker);

}  // namespace orvo
