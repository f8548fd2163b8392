#pragma once

// What became of a sale whose answer never came (see SaleInFlight), read from the back end without sending
// the sale again.
//
// A sale that issues a draft is read back by the draft's id: issued means it went through. A new invoice
// is looked for among the branch's issued invoices stored after the newest one the terminal knew when the
// sale was sent: exactly one that is the same sale (same user, terminal and cashier session where the
// invoice names them, same lines and total) means it went through; none means it never reached the back
// end; more than one leaves it to the cashier.
//
// Where the back end keeps idempotency keys, a sale pressed again with the same order is sent again under
// its own key instead (the checkout does that): the back end then answers the invoice it stored, or stores
// it now, and nothing here is needed.
#include <QDateTime>
#include <QString>
#include <QStringList>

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

enum class SaleInFlightFate {
  completed,     // it went through: `invoice`
  notCompleted,  // it never reached the back end
  unclear,       // several stored invoices are the same sale: `candidates`
};

struct SaleInFlightLookup {
  SaleInFlightFate fate = SaleInFlightFate::notCompleted;
  std::optional<InvoiceRecord> invoice;  // the stored invoice when the sale went through
  bool draftGone = false;                // a draft sale whose draft was deleted or cancelled meanwhile
  QStringList candidates;                // unclear: the ids of the invoices that fit, oldest first

  bool operator==(const SaleInFlightLookup&) const = default;
};

// Asks the back end. A draft sale reads its draft. A new invoice is looked for on the newest pages of the
// issued invoices (kSaleInFlightPageSize a page, at most kSaleInFlightPages pages), down to the newest
// invoice the terminal knew (its newest listed one, or the one it completed last) or to the first page
// that reaches back before the sale, whichever comes first. Throws the client's failure when the back end cannot
// be asked.
inline constexpr int kSaleInFlightPageSize = 50;
inline constexpr int kSaleInFlightPages = 4;
QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale);

// A new key for one attempt of a sale: a random UUID without braces.
QString newSaleKey();

// The invoice ids as the cashier reads them: "#9004, #9005", set apart from the sentence around it and kept
// left to right (left-to-right embedding ... pop directional formatting).
QString invoiceNumbersText(const QStringList& invoiceIds);

// The failure says for certain that the sale was not stored: the request never left (no connection could
// be made), or the back end refused it in its own words (a status from 400 to 499 other than 408 and 409,
// or 503, with a body). Anything else (no answer, a time-out, a dropped connection, another server error, a
// bare status) leaves it open whether it was.
bool isDefinitelyNotStored(const std::exception_ptr& error);

}  // namespace orvo
