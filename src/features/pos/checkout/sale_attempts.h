#pragma once

// The one owner of every sale attempt of this till: its record on the device, its idempotency key, each
// request sent under the key and what the back end answered. It alone decides what became of an attempt,
// and only on proof:
//
//   stored as #N   the back end's answer under the attempt's key whose invoice is this sale;
//   not stored     the back end's own refusal (its JSON, a 4xx other than 408, 409, 425 and 429, never "the
//                  key was used for another request") of every request that left the device under the key,
//                  or its own read of the sale's draft showing it still a draft;
//   unknown        anything else: no connection, a reset, a time-out, any 5xx, a page a proxy put in the
//                  back end's place, a refusal of a later request (it says nothing of an earlier one), a
//                  content match among the branch's invoices. A content match only names candidates for the
//                  cashier to check.
//
// A record leaves the device only on proof or on the cashier's word after checking Transactions; until then
// it stays, on disk or in memory when the disk refuses it, across presses, restarts and users. The press,
// the start of the selling screen, another user's waiting sale, an order put back in a tab and the issue of
// a table's draft all ask it; no other code removes a record, names a sale stored or says "not completed".
//
// The record keeps the body of each request whose answer never came, one entry a request (the same body
// twice when it was sent twice): a request that never left or that the back end refused removes only its
// own entry, so a later request can never clear an earlier one.
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/models/invoice_record.h"
#include "core/repositories/sale_in_flight_store.h"
#include "core/services/invoices_api.h"
#include "core/utils/json.h"
#include "platform/reactive/provider.h"
#include "platform/reactive/ref.h"

namespace orvo {

// An invoice that may be the sale, as the cashier is shown it.
struct SaleCandidate {
  QString id;
  QDateTime at;  // when it was stored, as the back end says; invalid when it says nothing
  double total = 0;
  QString terminal;  // the till it names; empty when none

  bool operator==(const SaleCandidate&) const = default;
};

// What the till knows of an attempt.
struct SaleFate {
  enum class Kind { stored, notStored, unknown };
  Kind kind = Kind::unknown;
  std::optional<InvoiceRecord> invoice;  // stored
  bool storedNow = false;                // stored: by a request sent while settling (it had never arrived)
  bool unreachable = false;              // unknown: the back end could not be asked at all
  std::optional<QString> error;          // unreachable: the failure text
  std::optional<QString> errorDetail;    // unreachable: which failure it was, for the log
  QList<SaleCandidate> candidates;       // unknown: the invoices that may be it, oldest first
  bool looked = false;                   // unknown: every invoice of the branch stored since `lookedSince` was read
  QDateTime lookedSince;                 // unknown: where the look through the branch's invoices began (UTC)

  bool isStored() const { return kind == Kind::stored && invoice.has_value(); }
  bool operator==(const SaleFate&) const = default;
};

// The request of one send: it answers the keyed answer of the back end for the key it is given.
using KeyedSend = std::function<QCoro::Task<InvoicesApi::KeyedAnswer>(QString key)>;

// A keyed answer named an invoice the back end keeps under the key that is not this sale.
struct SaleKeyHoldsOtherInvoice {
  QString invoiceId;
};
// A fresh answer (not a replay) named an invoice that is not this sale: the request may or may not be
// stored, and its entry stays open.
struct SaleAnswerNamesOtherInvoice {
  QString invoiceId;
};

// How long this till counts on a back end to keep an idempotency key: a request whose answer never came is
// sent again under its key only while its attempt is younger than this. An older one is looked up and the
// cashier decides.
inline constexpr std::chrono::hours kSaleKeyLifetime{24};
// The back end refused the request because its key holds another request of this attempt: that one may be
// stored; settle() finds out.
struct SaleKeyHoldsEarlierRequest {};

class SaleAttempts {
public:
  explicit SaleAttempts(Ref ref);

  // --- Records ---

  // The signed-in user's record in this branch, younger than a working day; none without one.
  std::optional<SaleInFlight> own();
  // The branch's other records on this till: another user's, an older one, one of the older form. Oldest
  // first.
  QList<SaleInFlight> waiting();
  // Every record of the run the disk refused, held in memory only: those still unsettled. A record whose
  // sale was settled but whose removal the disk refused is not among them: it is marked settled (in memory,
  // and on disk as soon as the disk takes the mark), and a record so marked is removed, never settled again.
  QList<SaleInFlight> unsaved();
  // The settled records the disk still keeps and whose mark it has not taken yet (both tried again now):
  // closing the program now would let them come back at the next start as sales whose answer never came.
  QList<SaleInFlight> settledOnlyInMemory();
  // The signed-in user's sales another cashier settled on this till since, taken once.
  QList<DroppedSaleNotice> takeDroppedNotices();
  // The last write of a record was refused by the disk (held in memory).
  bool lastWriteRefused() const { return lastWriteRefused_; }

  // A new attempt of the signed-in user: its key, scope, user, time and the context a lookup needs are
  // filled in; `send` writes it, with its request's entry, before the request goes. None when no till is
  // signed in.
  std::optional<SaleInFlight> begin(SaleInFlight attempt);

  // --- Requests ---

  // Sends `body` under the attempt's key through `send`, its entry kept in the record while it is out.
  // Stored (a new answer, or a replay that is this sale): the record goes and the answer is returned.
  // Otherwise the failure is rethrown after its entry is settled: a request that never left or that the
  // back end refused in its own words removes its own entry (the record goes once none is left); any other
  // failure leaves the entry. A replay of another invoice throws SaleKeyHoldsOtherInvoice; a refusal because
  // the key holds another request of this attempt throws SaleKeyHoldsEarlierRequest.
  QCoro::Task<InvoicesApi::KeyedAnswer> send(SaleInFlight& attempt, Json body, KeyedSend request);

  // --- Fate ---

  // What became of the attempt, asking the back end without ever storing a second sale: a draft is read
  // (and, where keys are kept, its issue asked again under its key: an issued draft is never issued twice);
  // a new invoice is first looked for among the branch's invoices stored since shortly before it. A
  // candidate is shown to the cashier, never sent again: a back end may have forgotten the key, or a proxy
  // dropped it. Only when the look read every invoice since and found none, where this back end keeps keys,
  // the attempt is the signed-in user's and younger than kSaleKeyLifetime, are its open requests sent again
  // under its key. Never throws. A stored or not-stored fate leaves the record to the caller's close().
  QCoro::Task<SaleFate> settle(SaleInFlight attempt);

  // Removes the record once proof or the cashier's word settled it; `why` goes to the log. The invoices its
  // last look in this run named to the cashier are known from then on (never candidates for a later attempt:
  // they were stored before it began) unless another record of the branch still open fits one.
  void close(const SaleInFlight& attempt, const QString& why);

  // Whether the cashier's word that the sale is stored owes its prints here (the kitchen's tickets, the
  // drawer): not for a record another till wrote (a copy of its data folder: that till printed what it owed)
  // nor for one an earlier run of this till marked settled (it printed then); a mark made in this run, by the
  // settling at hand, still prints. A record written before records named their till is taken as this till's.
  bool owesPrints(const SaleInFlight& attempt);

  // --- What the attempts learn of the back end ---

  void noteKeysHeard(bool heard);
  void noteNewestInvoice(const QString& invoiceId);
  // The back end answered at `serverTime` (its "Date"): how far its clock is ahead of the till's.
  void noteServerTime(const std::optional<QDateTime>& serverTime);
  // This till knows the invoice's sale (its answer was heard): it is never a candidate for another attempt.
  void noteKnownInvoice(const InvoiceRecord& invoice);
  // With none known yet, reads the branch's newest invoice (within 3 seconds; a failure is only logged).
  QCoro::Task<> learnNewestInvoice();

private:
  struct Till {
    QString userId;
    SaleScope scope;
  };
  std::optional<Till> till();
  bool isOwnYoung(const SaleInFlight& sale, const Till& till) const;
  bool keySettles(const SaleInFlight& sale);
  // Settled records whose removal the disk refused: by key, in memory for the run, and in one preference a
  // scope and user ("pos_sale_settled_v1|" + scope + "|" + user, the keys as a list) once the disk takes it.
  bool isSettled(const SaleInFlight& sale);
  void markSettled(const SaleInFlight& sale);
  // A record marked settled goes (its mark with it once the removal is on disk). False when it is not
  // marked.
  bool dropIfSettled(const SaleInFlight& sale);
  std::optional<QString> newestKnownInvoice(const SaleScope& scope);
  void write(const SaleInFlight& attempt);
  // write() and close() with the disk's work off the screen's thread.
  QCoro::Task<> writeOffThread(SaleInFlight attempt);
  QCoro::Task<> closeOffThread(SaleInFlight attempt, QString why);
  void writeRefused(const std::exception& e);
  void removalRefused(const SaleInFlight& attempt, const std::exception& e);
  // Removes one entry of `body` (the newest) from the open requests.
  static void dropOneRequest(SaleInFlight& attempt, const Json& body);
  QCoro::Task<SaleFate> settleDraft(SaleInFlight attempt);
  QCoro::Task<SaleFate> settleByKey(SaleInFlight attempt, SaleFate looked);
  QCoro::Task<SaleFate> candidatesOf(SaleInFlight attempt);
  // The invoices the attempt's last look named, known once it is closed (see close()).
  void noteCandidatesOfClosed(const SaleInFlight& attempt);
  QString thisTill();

  Ref ref_;
  bool lastWriteRefused_ = false;
  QSet<QString> settledKeys_;
  QList<SaleInFlight> marksToWrite_;
  // The candidates each attempt's last look in this run named, by key.
  std::map<QString, QList<InvoiceRecord>> lastCandidates_;
};

// This till, as a record names the till that wrote it: a digest of the machine's own id (a copy of the data
// folder on another machine does not carry it along); empty where the machine names none.
extern const Provider<QString> thisTillProvider;

// The candidates as the cashier reads them: "#9004 (14:05, SAR 23.00, terminal 2), #9005 (…)", kept left to
// right inside a right-to-left sentence.
QString saleCandidatesText(const QList<SaleCandidate>& candidates);
SaleCandidate saleCandidateOf(const InvoiceRecord& invoice);
// Where a look through the branch's invoices began, as the cashier reads it: "2025-03-01 14:05:09" in local
// time, kept left to right; "—" when unknown.
QString saleLookedSinceText(const QDateTime& since);

}  // namespace orvo
