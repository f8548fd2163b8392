#pragma once

// What the checkout reads of a sale attempt whose answer never came: whether an invoice is the sale, the
// branch's invoices that may be it, and what a failure says of the request that met it. What became of the
// attempt is decided by SaleAttempts alone (sale_attempts.h).
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "core/models/cart_line.h"
#include "core/models/invoice_record.h"
#include "core/models/pos_order_tab_snapshot.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/utils/json.h"

namespace orvo {

class InvoicesApi;

// The total of invoice body lines as the back end works it out: each line's price with its add-ons times
// its quantity, less its discount percent, with its VAT on top; rounded to two decimals.
double invoiceBodyLinesTotal(const Json& items);

// Whether the invoice (a record's flattened fields) is the sale: issued and not cancelled; not the invoice
// the terminal completed before it; of the sale's user, terminal and cashier session wherever the invoice
// names one; with the same lines (product, quantity and unit price, in any order) and the same total within
// a cent per line. Whether it is newer than the sale's boundary is the lookup's to tell.
bool invoiceIsSaleInFlight(const SaleInFlight& sale, const Json& invoice);
// The draft is the one a save sent as `body` by the user `userId`: an open draft of those lines, made by that
// user where it names one, at the till the body names where both name one.
bool draftIsSavedBody(const Json& body, const QString& userId, const Json& draft);

// Whether the invoice the back end answered under the sale's key (fresh or a replay) is the sale as
// `sentBody` sent it: a back end may keep another invoice under the key, and that one is never taken for this
// sale. An answer that says less than the invoice holds (its id and record without its lines or total) is
// taken where nothing it says contradicts the sale; one whose lines or total differ from the sale's is not.
bool replayIsSaleInFlight(const SaleInFlight& sale, const Json& sentBody, const InvoiceRecord& replayed);

// The invoices that may be the sale: those that fit it on the newest pages of the branch's issued invoices
// (kSaleInFlightPageSize a page, at most kSaleInFlightPages pages, in the back end's own order, newest
// first), read down to the first one stored before the sale's start less kSaleLookupMargin, on the back
// end's clock: the till's start time shifted by how far the back end's clock is ahead of the till's, as the
// answers before the sale (the record's offset) and the list's own answer (its "Date") tell it, the earlier
// of the two. Without either the time looked through is unknown: the look reads its pages and never says it
// read every invoice since. Its ids need not grow, so no id bounds it. A fit is never taken for the sale: it
// only names a candidate for the cashier to check; an invoice whose sale this till knows (`known`: its
// answer was heard, or it was named for an attempt since settled) is none.
//
// Only the back end's own list is a look (InvoicesApi::ListPage::ownList): a page something in front of it
// put in its place fails the look as an ApiException, as a failed request does.
struct SaleInFlightLookup {
  QList<InvoiceRecord> fits;  // oldest first
  bool sawAllSince = false;   // every invoice stored since `since` was read
  QDateTime since;            // the start of the time looked through (UTC, the back end's clock); invalid: unknown
  int read = 0;               // the invoices read
  // How far the back end's clock was ahead of the till's when it answered the list (seconds); none when its
  // answer named no time.
  std::optional<qint64> clockOffsetSecs;

  bool operator==(const SaleInFlightLookup&) const = default;
};
inline constexpr int kSaleInFlightPageSize = 100;
inline constexpr int kSaleInFlightPages = 10;
inline constexpr std::chrono::minutes kSaleLookupMargin{15};
// Clocks that differ by no more than this are taken to agree: an answer's "Date" names whole seconds.
inline constexpr std::chrono::seconds kClockAgreement{2};
// Throws the client's failure when the back end cannot be asked.
QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale,
                                                   QList<KnownSaleInvoice> known = {});
// How far `serverTime` is ahead of the till's `tillTime`, in seconds; 0 within kClockAgreement.
qint64 clockOffsetOf(const QDateTime& serverTime, const QDateTime& tillTime);

// The order's lines once a stored sale's lines (by kitchen line signature and quantity) have left it: what
// the cashier added since. A line sold in part keeps the rest of its quantity.
QList<CartLine> linesLeftAfterSale(const QList<CartLine>& lines, const KitchenQuantities& sold);

// What the kitchen had of an order beyond a stored sale's lines: its memory for what stays of the order
// (the lines added since, a new order) once the sale's lines left it. Signatures with nothing left go.
KitchenQuantities kitchenMemoryLeftAfterSale(const KitchenQuantities& sent, const KitchenQuantities& sold);

// The sale's lines as the cashier reads them: "2 × Tea" (the product's id where the line names no product).
QStringList saleLineTexts(const SaleInFlight& sale);

// A new key for one attempt of a sale: a random UUID without braces.
QString newSaleKey();

// The invoice ids as the cashier reads them: "#9004, #9005", set apart from the sentence around it and kept
// left to right (left-to-right embedding ... pop directional formatting).
QString invoiceNumbersText(const QStringList& invoiceIds);

// The failure says for certain that this one request was not stored: it never left (no connection could be
// made), or the back end refused it in its own words (a status from 400 to 499 other than 408, 409, 425
// and 429, with a JSON body and the request's key named back, as this back end does on every keyed
// answer), "the key was used for another request" aside. Anything else (no answer, a
// time-out, a dropped connection, any server error, a bare status, a proxy's page) leaves it open. It says
// nothing of any other request sent under the same key.
bool isDefinitelyNotStored(const std::exception_ptr& error);

// The back end refused the keyed request because it keeps another request under the key (a 422 in its
// own words saying the key was "used for another request"): the key's earlier attempt was stored. Any
// other word about the key is an ordinary refusal.
bool isKeyUsedForAnotherRequest(const std::exception_ptr& error);

// The text a failed request of the sale shows: the back end's own message where it sent one.
QString saleFailureText(const std::exception_ptr& error);

// The failure as the log tells it: its kind (no connection, time-out, the status) and the message.
QString saleFailureLogText(const std::exception_ptr& error);

}  // namespace orvo
