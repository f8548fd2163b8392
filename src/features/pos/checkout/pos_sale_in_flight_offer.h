#pragma once

// The selling screen's part of a sale whose answer never came: at its start the signed-in user first hears
// of any sale of theirs another cashier settled here, then the checkout settles their own sale in flight and
// the cashier is told what is known. Stored: named, its kitchen ticket and drawer done, its receipt offered
// ("stored now" said apart). Not stored, on the back end's proof only: its order is back in an order tab.
// The back end could not be asked: the next sale checks first. Only the cashier can tell: they are shown the
// invoices that may be it (number, time, total, till) and say whether it is in Transactions. Then each sale
// of the branch waiting for a decision (another user's, or one older than a working day) is settled the
// same way (offerWaitingSales).
#include <qcoro/qcorotask.h>

#include <memory>

#include <optional>

#include "core/repositories/sale_in_flight_store.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

QCoro::Task<> offerSaleInFlightOutcome(std::shared_ptr<PosViewContext> view, ProviderContainer* container);
// The first half of it: what became of the signed-in user's own sale in flight.
QCoro::Task<> offerOwnSaleInFlight(std::shared_ptr<PosViewContext> view, ProviderContainer* container);

// Settles each sale of the branch that waits for a decision (PosCheckoutService::waitingSales): a stored one
// is shown as stored with its receipt offered; one the back end showed was not stored goes back into an
// order tab; otherwise the cashier is shown when, who, its lines, total and the invoices that may be it, and
// puts its order back in an order tab, or drops it. Declining both leaves it waiting. True when none waits
// afterwards.
QCoro::Task<bool> offerWaitingSales(std::shared_ptr<PosViewContext> view, ProviderContainer* container);

// Asks the cashier, who checked Transactions, about a sale only they can tell (an unclear recovery): not
// there, its order is sold again (put back in an order tab unless it is on the screen); there, it is closed
// (another user's: dropped, told to them). None when the cashier left it undecided.
QCoro::Task<std::optional<SaleDecision>> askAboutUnclearSale(std::shared_ptr<PosViewContext> view,
                                                              ProviderContainer* container,
                                                              SaleInFlightRecovery unclear, bool ownSale);

// The text of a waiting sale as the cashier is shown it.
QString waitingSaleText(const SaleInFlight& sale, const QList<SaleCandidate>& mayBeStoredAs = {});

}  // namespace orvo
