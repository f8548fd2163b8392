#pragma once

// The selling screen's part of a sale whose answer never came: at its start the signed-in user first hears
// of any sale of theirs another cashier dropped here, then it asks the checkout what became of the sale in
// flight and tells the cashier. A sale that went through (or that never had arrived and was stored now,
// said apart) is named, its kitchen ticket and drawer done, and its receipt offered; a sale the back end
// showed was never stored is said to be not completed, its order back in an order tab; when several stored
// invoices are the same sale, or the sale could not be placed among the invoices stored since, the cashier
// is shown them (or told so) and asked whether to put its order back in an order tab, where it is said to
// be maybe stored; when the back end cannot be asked, the cashier hears that the next sale checks first.
// Then each sale of the branch waiting for a decision (another user's, or one older than a working day) is
// offered (offerWaitingSales).
#include <qcoro/qcorotask.h>

#include <memory>

#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

QCoro::Task<> offerSaleInFlightOutcome(std::shared_ptr<PosViewContext> view, ProviderContainer* container);
// The first half of it: what became of the signed-in user's own sale in flight.
QCoro::Task<> offerOwnSaleInFlight(std::shared_ptr<PosViewContext> view, ProviderContainer* container);

// Shows each sale of the branch that waits for a decision (PosCheckoutService::waitingSales): when, who,
// its lines and total. One found stored among its user's invoices is shown as stored, with its receipt
// offered, and nothing is put back. Otherwise, with the invoices that may be it, the cashier puts its order
// back in an order tab (whose first pay press asks once more), or drops it (asked once more); declining
// both leaves it waiting. True when none waits afterwards.
QCoro::Task<bool> offerWaitingSales(std::shared_ptr<PosViewContext> view, ProviderContainer* container);

// The text of a waiting sale as the cashier is shown it.
QString waitingSaleText(const SaleInFlight& sale, const QStringList& mayBeStoredAs = {});

}  // namespace orvo
