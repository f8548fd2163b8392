#pragma once

// A record of a sale this till kept and could not read (its text cut short, its requests gone, or the
// preference file it lived in kept aside unread) says nothing of whether the sale was stored: the store
// keeps it aside, and the selling screen tells the cashier at its start, before anything else of the sale
// whose answer never came, to check Transactions before selling that order again.
#include <qcoro/qcorotask.h>

#include <memory>

#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

// Asks the cashier to check Transactions for the branch's sale records the till could not read and not yet
// told of; once they say they checked, those are not told again (left unanswered, they are told at the next
// start). True when none is left untold.
QCoro::Task<bool> tellUnreadableSaleRecords(std::shared_ptr<PosViewContext> view, ProviderContainer* container);

// The selling screen's start: the unreadable records first, then what became of the sale whose answer never
// came (offerSaleInFlightOutcome).
QCoro::Task<> startSellingSaleChecks(std::shared_ptr<PosViewContext> view, ProviderContainer* container);

}  // namespace orvo
