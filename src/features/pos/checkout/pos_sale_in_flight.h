#pragma once

// What became of an earlier press whose answer never came (see SaleInFlight), and so what the next press,
// or the next start of the program, does about it.
//
// Where the branch's back end keeps idempotency keys (it named the key back before), the earlier attempt's
// key goes with every next press of the till until an answer settles it, whatever the cart holds by then:
// a replay names the invoice stored under it; a store under it is the one invoice of the sale; "the key was
// used for another request" means the earlier attempt was stored, and sending its own body again under its
// key names it. No content lookup on that path. A sale that issues a draft is read back by the draft's id:
// issued means it went through.
//
// Without keys the content lookup may answer that the sale was stored as invoice N: exactly one invoice
// that is the same sale (same user, terminal and cashier session where the invoice names them, same lines
// and total) among those listed before the newest invoice the till knew when the sale was sent, that
// invoice itself seen in the list. Anything else is unclear and the cashier is asked, shown the invoices
// that fit: the lookup never answers that the sale was not stored.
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

// Whether the invoice the back end answered for the sale's key (a replay) is the sale as `sentBody` sent
// it: a back end may keep another invoice under the key, and that one is never taken for this sale.
bool replayIsSaleInFlight(const SaleInFlight& sale, const Json& sentBody, const InvoiceRecord& replayed);

enum class SaleInFlightFate {
  completed,     // it went through: `invoice`
  notCompleted,  // a draft sale whose draft is still a draft (or is gone): it was not issued
  unclear,       // no single stored invoice is the sale after a boundary seen in the list
};

struct SaleInFlightLookup {
  SaleInFlightFate fate = SaleInFlightFate::notCompleted;
  std::optional<InvoiceRecord> invoice;  // the stored invoice when the sale went through
  bool draftGone = false;                // a draft sale whose draft was deleted or cancelled meanwhile
  // Unclear: the ids of the invoices seen that fit, oldest first (empty when none was seen).
  QStringList candidates;
  // Unclear: every invoice since the newest one the till knew was seen, and none fits. Still not taken for
  // "not stored": the cashier is asked.
  bool noneFound = false;

  bool operator==(const SaleInFlightLookup&) const = default;
};

// Asks the back end without sending the sale again. A draft sale reads its draft. A new invoice is looked
// for on the newest pages of the issued invoices (kSaleInFlightPageSize a page, at most kSaleInFlightPages
// pages) down to the newest invoice the terminal knew, found by its id (never by comparing ids), and on
// the rest of the page it is on. Throws the client's failure when the back end cannot be asked.
inline constexpr int kSaleInFlightPageSize = 100;
inline constexpr int kSaleInFlightPages = 10;
QCoro::Task<SaleInFlightLookup> lookUpSaleInFlight(std::shared_ptr<InvoicesApi> invoices, SaleInFlight sale);

// A press of an order, as the earlier press is weighed against it.
struct PressedOrder {
  std::optional<QString> draftId;  // the draft the order continues
  Json items = Json::array();      // the invoice lines this press sends
  // The attempt the order came back with from an order tab (CartState::earlierAttempt).
  std::optional<PosEarlierSaleAttempt> earlierAttempt;
  // The scope's back end named the key back on its last keyed answer.
  bool keysHeard = false;
  // The whole body this press sends (lines, order context, payment).
  Json body = Json::object();
};

// The two orders are the same: the same lines (product, quantity, price, add-ons, notes), whatever the
// packaging each line happened to carry when it was sent.
bool sameOrderLines(const Json& sentItems, const Json& items);
// The two bodies are the same sale: the same lines as above, the same order context and the same payment
// (method, status, split rows); the cash handed over may differ.
bool sameSaleBodies(const Json& sent, const Json& body);

// What became of an earlier press, as one answer.
struct EarlierPress {
  enum class Answer {
    sendAnew,      // send the order under `key` (empty: a key of its own)
    sendUnderKey,  // send under the earlier attempt's key: its own body when `sameOrder`, else this order
    stored,        // it was stored as `invoice`
    askCashier,    // the till cannot tell: `doubt`
  };
  enum class Doubt {
    none,
    unclear,      // several stored invoices may be it (`candidates`), or not all could be seen (none listed)
    unreachable,  // the back end could not be asked: nothing is sent
  };

  Answer answer = Answer::sendAnew;
  QString key;
  std::optional<InvoiceRecord> invoice;
  // Sent under its key, or stored: the earlier press (its request, and the payment the sale was made with).
  std::optional<SaleInFlight> earlier;
  // Stored: sent again at the start, the back end stored it only then (it had never arrived).
  bool storedNow = false;
  // The earlier press was of this very order (at the start of the program: always). A sale stored while the
  // order on the screen changed since is named but leaves that order alone.
  bool sameOrder = false;
  Doubt doubt = Doubt::none;
  QStringList candidates;
  bool noneFound = false;  // unclear: every invoice since was seen and none fits
  bool draftGone = false;  // a draft sale whose draft was deleted or cancelled meanwhile
  // The earlier request was sent again and the back end answered: whether it named the key back.
  std::optional<bool> keysHeard;
  std::optional<QString> error;        // unreachable: the failure text
  std::optional<QString> errorDetail;  // unreachable: which failure it was, for the log

  bool operator==(const EarlierPress&) const = default;
};

// At a press of `order`, with the user's earlier press whose answer never came (none: there is none).
// Without one, the order goes under the key it came back with from an order tab (whatever lines it holds
// now), else under a key of its own. With one that issues a draft, the draft is read: issued, it was
// stored; else the order goes under the earlier key. With one where keys are kept: sendUnderKey. Otherwise
// the back end is asked (lookUpSaleInFlight): stored, or ask the cashier (unclear, or the back end could
// not be asked); an unclear sale's key goes on with the order.
QCoro::Task<EarlierPress> earlierPressAtPress(std::shared_ptr<InvoicesApi> invoices,
                                              std::optional<SaleInFlight> earlier, PressedOrder order);

// What the back end keeps under the earlier attempt's key, asked by sending the bodies sent under it again
// (newest first; never `except`, the body a press just sent): the invoice it answers (kept before, or
// stored now), or that it keeps something else under the key (every body was refused as "used for another
// request"), or that nothing was stored under the key (every body refused in the back end's own words).
// Throws when an answer leaves it open.
struct KeySettlement {
  enum class Kind { stored, otherKept, neverStored };
  Kind kind = Kind::neverStored;
  std::optional<InvoiceRecord> invoice;
  bool storedNow = false;  // stored by this very request: it had never arrived
};
QCoro::Task<KeySettlement> settleByKey(std::shared_ptr<InvoicesApi> invoices, SaleInFlight earlier,
                                       std::optional<Json> except = std::nullopt);

// At the start of the program, before any press, for the user's own record younger than a working day.
// Where the back end keeps keys, it is settled by its key here (settleByKey): the invoice it answers is
// `stored`; nothing stored under it means it never arrived: `sendAnew` under the same key, its order to go
// back into an order tab; something else kept under it, or no lookup possible: `askCashier`. Otherwise as
// at a press, with the order taken as the earlier press's own. Never throws.
QCoro::Task<EarlierPress> earlierPressAtStart(std::shared_ptr<InvoicesApi> invoices, SaleInFlight earlier,
                                              bool keysHeard);

// A new key for one attempt of a sale: a random UUID without braces.
QString newSaleKey();

// The invoice ids as the cashier reads them: "#9004, #9005", set apart from the sentence around it and kept
// left to right (left-to-right embedding ... pop directional formatting).
QString invoiceNumbersText(const QStringList& invoiceIds);

// The failure says for certain that the request was not stored: it never left (no connection could be
// made), or the back end refused it in its own words (a status from 400 to 499 other than 408, 409, 425
// and 429, with a JSON body), "the key was used for another request" aside. Anything else (no answer, a
// time-out, a dropped connection, any server error, a bare status, a proxy's page) leaves it open.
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
