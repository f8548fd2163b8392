#pragma once

// A random walk, reproducible from its start number, of sales and faults against the local back end: a generator draws steps (cart
// changes, pays by cash, card or split with a fault on the way, restarts, another user's sale left on the
// till, a disk that refuses writes, order tabs, look-alike invoices stored by other tills) and a small model
// of the world says what is true: which orders the cashier paid, what the back end holds. After every step
// and at the end the till's state and texts are held against that truth, never against the till's own
// decisions. Every order carries a marker line (teas, a quantity no other order has), so that an invoice
// names its order whatever else the order holds.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace orvo::test {

struct WalkStep {
  enum class Kind {
    addCake,     // a cake into the live order (a new order starts with its marker)
    addWater,    // a water into the live order
    pay,         // pays the live order: `method` 0 cash, 1 card, 2 split; `fault` below
    restart,     // the program is closed (asked first when a record lives in memory) and started again
    handover,    // the user's open sale is left on the till as another user's, and the program restarts
    diskRefuses, // the data folder refuses every write from now on
    diskBack,    // the data folder takes writes again
    park,        // the live order is saved as a draft (an unpaid bill) and continues it
    newTab,      // a new order tab
    switchTab,   // another order tab, by its position
    lookAlike,   // another till stores an invoice of the same lines as the newest sale, or of the open sale
    kitchen,     // the Kitchen button: what the live order has not yet sent goes to the kitchen
    saveDraft,   // the live order is saved as a draft and leaves the till (`fault` on its request)
    openDraft,   // an open draft of this till is opened from Transactions into an order tab, by position
    table,       // the live order, while it is empty, becomes a dine-in order at a free table
    forgetKeys,  // the back end forgets every idempotency key it held
    stripKeys,   // a proxy drops the key header from now on
    keepKeys,    // the key header goes through again (as the sequence began)
    readFault,   // the next `count` reads of invoices (the list, a draft) meet `fault`
    damageRecord, // the record of the user's open sale is found cut short, and the program restarts
    slowKitchen,  // the kitchen's tickets stay on their way through the next two steps (a slow printer), unless
                  // the cashier waits for them
    skewClock,    // the back end's clock runs 20 minutes behind the till's from now on
  };
  enum class Fault {
    none,
    lostAnswer,     // the back end stores the sale and its answer is lost
    refused422,     // the back end's own refusal
    refused500,     // the back end's own server error
    proxy502,       // a proxy's page in the back end's place
    proxy404,
    proxy403,
    noConnection,   // the next `count` requests find the back end's port closed
    stored500,      // the back end stores the sale, and the till hears a server error in its place
    storedProxy502, // the back end stores the sale, and a proxy answers its page in its place
    storedProxy422, // the back end stores the sale, and a proxy answers JSON of its own (a 422, no key named)
    otherInvoice,   // a fresh answer naming another invoice, nothing stored
    keyStripped,    // a proxy drops the sale's key header (the back end acts on it as unkeyed)
    page200,        // a page in the back end's place answered 200: a portal's HTML, or `{}` for a list
  };
  // The steps that talk to the back end and so may meet a fault: "restart:refused500:0".
  bool takesFault() const;

  Kind kind = Kind::addCake;
  int method = 0;
  Fault fault = Fault::none;
  int count = 0;

  // One word a step, as a failing sequence is printed and replayed: "pay:1:lostAnswer:0", "restart:proxy404:0",
  // "openDraft:2".
  QString text() const;
  static std::optional<WalkStep> parse(const QString& text);
  bool operator==(const WalkStep&) const = default;
};

std::vector<WalkStep> generateWalk(std::mt19937& rng, int length);
QString walkText(const std::vector<WalkStep>& steps);
std::optional<std::vector<WalkStep>> parseWalk(const QString& text);

}  // namespace orvo::test
