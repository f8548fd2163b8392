#pragma once

// What became of a sale whose answer never came (see SaleInFlight): the back end is asked, never sent the
// sale again.
//
// A sale that issues a draft is read back by the draft's id: issued means it went through. A new invoice
// is looked for among the branch's newest issued invoices: the one that is the same sale (same user,
// terminal and cashier session where the invoice names them, same lines and total, created after the sale
// was sent) means it went through; none means it never reached the back end.
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

#include "core/models/invoice_record.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/utils/json.h"

namespace orvo {

class InvoicesApi;

// How far an invoice's creation time may lie before the moment the sale was sent and still be the sale:
// the back end's clock and the terminal's differ a little.
inline constexpr std::chrono::seconds kSaleInFlightClockSlack{120};

// The total of invoice body lines as the back end works it out: each line's price with its add-ons times
// its quantity, less its discount percent, with its VAT on top; rounded to two decimals.
double invoiceBodyLinesTotal(const Json& items);

// Whether the invoice (a record's flattened fields) is the sale: issued and not cancelled; created no
// earlier than kSaleInFlightClockSlack before the sale was sent (an invoice without a creation time is
// not taken); not the invoice the terminal completed before it; of the sale's user, terminal and cashier
// session wherever the invoice names one; with the same lines (product, quantity and unit price, in any
// order) and the same total within a cent per line.
bool invoiceIsSaleInFlight(const SaleInFlight& sale, const Json& invoice);

enum class SaleInFlightFate { completed, notCompleted };

struct SaleInFlightLookup {
  SaleInFlightFate fate = SaleInFlightFate::notCompleted;
  std::optional<InvoiceRecord> invoice;  // the stored invoice when the sale went through
  bool draftGone = false;                // a draft sale whose draft was deleted or cancelled meanwhile

  bool operator==(const SaleInFlightLookup&) const = default;
};

// Asks the back end. A draft sale reads its draft. A new invoice is looked for on the newest pages of the
// issued invoices (kSaleInFlightPageSize a page, at most kSaleInFlightPages pages), stopping at the first
// page that reaches back before the sale; of several invoices that fit, the oldest is taken. Throws the
// client's failure when the back end cannot be asked.
inline constexpr int kSaleInFlightPageSize = 50;
inline constexpr int kSaleInFlightPages = 4;
QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale);

// The failure is the back end's answer refusing the request (a status from 400 to 499): the sale was not
// stored. Anything else (no answer, a time-out, a server error) leaves it open whether it was.
bool isRefusedByBackEnd(const std::exception_ptr& error);

}  // namespace orvo
