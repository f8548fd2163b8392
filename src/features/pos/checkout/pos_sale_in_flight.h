#pragma once

// What became of an earlier press whose answer never came (see SaleInFlight), and so what the next press,
// or the next start of the program, does about it. One answer: send the order anew under key K, send the
// earlier request again as it was, it was stored as invoice N, or ask the cashier.
//
// Where the branch's back end keeps idempotency keys (it named the key back before), the earlier request
// is sent again under its own key: the back end answers the invoice it stored (a replay), stores it now, or
// refuses it in its own words, which means it never arrived. A sale that issues a draft is read back by
// the draft's id: issued means it went through. Otherwise a new invoice is looked for among the branch's
// issued invoices newer than the newest one the terminal knew when the sale was sent, in the back end's own
// order (newest first by its clock, and by its ids where they are numbers), never by the terminal's clock:
// exactly one that is the same sale (same user, terminal and cashier session where the invoice names them,
// same lines and total) means it went through; none, when every invoice since was seen, means it never
// reached the back end; several, or a look that could not reach back to that invoice, leave it to the
// cashier.
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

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

enum class SaleInFlightFate {
  completed,     // it went through: `invoice`
  notCompleted,  // it never reached the back end
  unclear,       // several stored invoices are the same sale, or not every invoice since could be seen
};

struct SaleInFlightLookup {
  SaleInFlightFate fate = SaleInFlightFate::notCompleted;
  std::optional<InvoiceRecord> invoice;  // the stored invoice when the sale went through
  bool draftGone = false;                // a draft sale whose draft was deleted or cancelled meanwhile
  // Unclear: the ids of the invoices that fit, oldest first; empty when the look could not place the sale
  // at all (it stopped at its row limit, or nothing told it where the invoices since began).
  QStringList candidates;

  bool operator==(const SaleInFlightLookup&) const = default;
};

// Asks the back end without sending the sale again. A draft sale reads its draft. A new invoice is looked
// for on the newest pages of the issued invoices (kSaleInFlightPageSize a page, at most kSaleInFlightPages
// pages) down to the newest invoice the terminal knew: that invoice itself, or the first whose numeric id
// is not above its id. Throws the client's failure when the back end cannot be asked.
inline constexpr int kSaleInFlightPageSize = 100;
inline constexpr int kSaleInFlightPages = 10;
QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale);

// A press of an order, as the earlier press is weighed against it.
struct PressedOrder {
  std::optional<QString> draftId;  // the draft the order continues
  Json items = Json::array();      // the invoice lines this press sends
  // The attempt the order came back with from an order tab (CartState::earlierAttempt).
  std::optional<PosEarlierSaleAttempt> earlierAttempt;
};

// What became of an earlier press, as one answer.
struct EarlierPress {
  enum class Answer {
    sendAnew,    // send the order anew under `key` (empty: a key of its own)
    sendAgain,   // send the earlier request again as it was, under its own key
    stored,      // it was stored as `invoice`
    askCashier,  // the till cannot tell: `doubt`
  };
  enum class Doubt {
    none,
    unclear,      // several stored invoices may be it (`candidates`), or not all could be seen (none listed)
    unreachable,  // the back end could not be asked: nothing is sent
  };

  Answer answer = Answer::sendAnew;
  QString key;
  std::optional<InvoiceRecord> invoice;
  // Sent again, or stored: the earlier press (its request, and the payment the sale was made with).
  std::optional<SaleInFlight> earlier;
  // Stored: sent again at the start, the back end stored it only then (it had never arrived).
  bool storedNow = false;
  // The earlier press was of this very order (at the start of the program: always). A sale stored while the
  // order on the screen changed since is named but leaves that order alone.
  bool sameOrder = false;
  Doubt doubt = Doubt::none;
  QStringList candidates;
  bool draftGone = false;  // a draft sale whose draft was deleted or cancelled meanwhile
  // The earlier request was sent again and the back end answered: whether it named the key back.
  std::optional<bool> keysHeard;
  std::optional<QString> error;  // unreachable: the failure text

  bool operator==(const EarlierPress&) const = default;
};

// At a press of `order`, with the user's earlier press whose answer never came (none: there is none).
// Without one, the order goes anew, under the key it came back with when its lines are those that attempt
// sent. With one of this very order, where the back end keeps keys: send it again as it was. Otherwise the
// back end is asked (lookUpSaleInFlight): stored; never arrived, so this order goes anew (under the earlier
// key when it is the same order); or ask the cashier (unclear, or the back end could not be asked).
QCoro::Task<EarlierPress> earlierPressAtPress(std::shared_ptr<InvoicesApi> invoices,
                                              std::optional<SaleInFlight> earlier, PressedOrder order);

// At the start of the program, before any press. Where the back end keeps keys, a new invoice's request is
// sent again under its own key here: the invoice it answers (kept before, or stored now) is `stored`; a
// refusal in the back end's own words means it never arrived: `sendAnew` under the same key, its order to
// go back into an order tab; any other failure: `askCashier` unreachable. Otherwise as at a press, with the
// order taken as the earlier press's own. Never throws.
QCoro::Task<EarlierPress> earlierPressAtStart(std::shared_ptr<InvoicesApi> invoices, SaleInFlight earlier);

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

// The text a failed request of the sale shows: the back end's own message where it sent one.
QString saleFailureText(const std::exception_ptr& error);

}  // namespace orvo
