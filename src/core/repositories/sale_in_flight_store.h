#pragma once

// The sale whose request is out, kept on the device per back end, company, branch and user so that a sale
// whose answer never came (the program stopped or crashed, the connection dropped, the answer came after
// the time limit) is settled by its own idempotency key, or looked for on the back end, instead of being
// forgotten or stored twice.
//
// The record is written before the sale's first request and removed once an answer settled it. It holds
// every body sent under its key whose answer never came, the last of them the order as it was sent, so that
// the sale can be fetched under its key, recognised among the branch's invoices and, when it never reached
// the back end, put back in an order tab.
//
// Stored form: one preference a record, "pos_sale_in_flight_v2|" + the scope's text + "|" + user id, holding
// SaleInFlight::toJson as text; the keys-heard flag and the newest invoice the till saw likewise one a scope
// ("pos_sale_keys_heard_v2|…" true or false, "pos_sale_newest_invoice_v2|…" the id), and the invoices whose
// sale this till knows ("pos_sale_known_invoices_v1|…", a JSON list of [id, created_at]). One preference each, so
// that two instances of the program on one data folder never write over each other's records. Records of
// the older form (one object under "pos_sale_in_flight_v1", named company + "_" + branch + "_" + user) name
// no back end: they are read as of an unknown one and only ever shown, never sent. Reads never throw (a
// damaged entry reads as none); a write the preference store refuses throws PreferenceWriteError.
//
// A record the till cannot read (a text cut short, an entry without the requests it sent) is never deleted
// nor written over: it is kept aside under "pos_sale_unreadable_v1|" + the scope's text + "|" + user id +
// "|" + the time it was found (its text, its key, the time and whether the cashier was told), and so is
// the news of a preference file kept aside unread ("pos_sale_unreadable_v1|file|" + where it went): the
// sale it held may be stored, so the cashier is told to check Transactions before selling it again.
#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "core/repositories/kitchen_snapshot.h"
#include "core/utils/json.h"

namespace orvo {

class PreferenceStore;

// Where a sale belongs: the back end (its API's origin), the company and the branch. A record, a key, the
// keys-heard flag and the newest known invoice of one scope are never used in another.
struct SaleScope {
  QString environment;
  QString companyId;
  QString branchId;

  // "environment|company|branch", each trimmed.
  QString text() const;
  bool operator==(const SaleScope&) const = default;
};

struct SaleInFlight {
  QString environment;  // the API's origin; empty in a record of the older form
  QString companyId;
  QString branchId;
  QString userId;
  QString userName;                // who sold it, as the till showed the user
  QDateTime startedAt;             // UTC, taken just before the record was written
  std::optional<QString> draftId;  // the draft the sale updates and issues; none for a new invoice
  // The invoice this terminal completed last before this sale: never taken for it.
  std::optional<QString> previousInvoiceId;
  // The newest invoice of the branch the terminal knew when the sale was sent (the newer of the one kept
  // for the branch and its invoice list's first): the sale can only be one stored after it.
  std::optional<QString> newestKnownInvoiceId;
  // The till that wrote the record (a digest of its machine's own id, which a copy of the data folder does not
  // carry along); empty in a record written before records named it.
  QString device;
  // How far the back end's clock was ahead of the till's (seconds; negative: behind), as the answers heard
  // before the sale told it (their "Date"); none when no answer told it.
  std::optional<qint64> clockOffsetSecs;
  // The sale attempt's own key, sent as "Idempotency-Key" (a random UUID); empty in a record written
  // before sales carried one.
  QString idempotencyKey;
  // The back end had named the key back on this branch's last keyed answer: it keeps keys, so the same
  // request under the same key finds the sale instead of storing it twice.
  bool keysHeard = false;
  // The invoice body as sent last: for a new invoice the create body, for a draft its update body (lines,
  // customer, custom fields, order type, table, waiter, session fields and the payment).
  Json body = Json::object();
  // A draft's issue body (the payment and the customer), sent under the key.
  Json issueBody;
  // The body of each request sent under the key whose answer never came, oldest first, one entry a request
  // (the same body twice when it was sent twice): one of them may be what the back end keeps under the key.
  // Empty: every request that left was refused, or none ever left.
  QList<Json> bodiesSent;
  // The payment as the cashier chose it (the method's key, "close" or "open", the cash handed over).
  QString paymentMethod;
  QString paymentStatus;
  std::optional<double> cashPaid;
  // The order around the lines, for an order tab: the table's name, the waiter's name, the order type's
  // name, the three after-checkout switches and the key of the cart's kitchen memory.
  std::optional<QString> tableName;
  std::optional<QString> waiterName;
  std::optional<QString> orderTypeName;
  bool printReceipt = true;
  bool printKitchen = false;
  bool openCashDrawer = true;
  bool kitchenWanted = false;  // the sale's kitchen tickets were due (switch on, job enabled, layout allows)
  QString kitchenKey;
  // What the kitchen already had of the order when the sale was sent.
  KitchenQuantities kitchenSent;
  // The order's lines as the sale sold them, by kitchen line signature: once the sale is known stored, these
  // leave the order wherever it is, and only what was added since stays to be paid.
  KitchenQuantities soldLines;

  // The invoice lines of the body.
  Json items() const;
  SaleScope scope() const { return SaleScope{environment, companyId, branchId}; }

  Json toJson() const;
  // None when the company, branch, start time or body is missing.
  static std::optional<SaleInFlight> fromJson(const Json& json);

  bool operator==(const SaleInFlight&) const = default;
};

// A user's sale whose answer never came, dropped by another cashier on this till: its own user is told at
// their next sign-in.
struct DroppedSaleNotice {
  QDateTime startedAt;  // when the sale was sent (UTC)
  double total = 0;
  QString droppedBy;    // the cashier who dropped it, as the till showed them
  QDateTime droppedAt;  // UTC

  bool operator==(const DroppedSaleNotice&) const = default;
};

// An invoice whose sale this till knows: its answer was heard, or it was named to the cashier for an attempt
// that is settled. It is never a candidate for another attempt.
struct KnownSaleInvoice {
  QString id;
  QString createdAt;  // as the back end stamped it; empty when the answer said nothing (then the id alone)

  bool operator==(const KnownSaleInvoice&) const = default;
};

// A record of a sale this till kept and could not read, or a preference file kept aside unread that may
// have held one.
struct UnreadableSaleRecord {
  QString key;        // the preference that keeps it aside (the record's own while the disk refused the move)
  QDateTime foundAt;  // UTC
  QString file;       // the preference file kept aside; empty for a damaged record

  bool operator==(const UnreadableSaleRecord&) const = default;
};

class SaleInFlightStore {
public:
  static constexpr auto kPreferencePrefix = "pos_sale_in_flight_v2|";
  static constexpr auto kKeysHeardPreferencePrefix = "pos_sale_keys_heard_v2|";
  static constexpr auto kNewestInvoicePreferencePrefix = "pos_sale_newest_invoice_v2|";
  static constexpr auto kKnownInvoicesPreferencePrefix = "pos_sale_known_invoices_v1|";
  static constexpr auto kOlderPreferenceKey = "pos_sale_in_flight_v1";
  static constexpr auto kDroppedPreferencePrefix = "pos_sale_dropped_v1|";
  static constexpr auto kUnreadablePreferencePrefix = "pos_sale_unreadable_v1|";

  // A preference file the store kept aside unread when it opened is noted at once, to be told.
  explicit SaleInFlightStore(std::shared_ptr<PreferenceStore> preferences);

  std::optional<SaleInFlight> read(const SaleScope& scope, const QString& userId) const;
  // Every record of the scope's company and branch that this till keeps, of any user: those of the scope,
  // and those of the older form (their back end unknown). Oldest first.
  QList<SaleInFlight> readBranch(const SaleScope& scope) const;
  // Replaces the entry of the sale's scope and user (an unreadable one is kept aside first). Held in memory for the rest of the run even when the
  // preference store refuses it (then PreferenceWriteError is thrown): reads of this store see it.
  void write(const SaleInFlight& sale);
  // Removes the sale's entry (of the older form too); writes only when there was one. A removal the disk
  // refuses is held for the run (reads see none) and PreferenceWriteError is thrown.
  void clear(const SaleInFlight& sale);
  // write() and clear() with the disk's work on the preference store's writer thread, the caller's thread free
  // meanwhile. While the disk works, reads of this store see the entry as it will be.
  QCoro::Task<> writeOffThread(SaleInFlight sale);
  QCoro::Task<> clearOffThread(SaleInFlight sale);
  // The records whose write or removal the disk refused this run, held in memory only (a removed one as it
  // was: the disk would bring it back at the next start). Each call first tries to write them again.
  QList<SaleInFlight> heldInMemory();

  // Keeps a notice for the sale's own user (one preference a scope and user, a JSON list). Throws
  // PreferenceWriteError when the store refuses it.
  void noteDropped(const SaleInFlight& sale, double total, const QString& droppedBy, const QDateTime& at);
  // The user's notices, oldest first, removed as they are read.
  QList<DroppedSaleNotice> takeDropped(const SaleScope& scope, const QString& userId);

  // The records of the scope's company and branch (of any user) the till could not read and whose cashier
  // was not told yet, and the preference files kept aside unread: an unreadable entry is moved aside now
  // (kept, never deleted). Oldest first.
  QList<UnreadableSaleRecord> unreadable(const SaleScope& scope);
  // The cashier was told of them: they are not told again, and their text stays aside.
  void markTold(const QList<UnreadableSaleRecord>& records);

  // What the scope's back end showed of keys on its last keyed answer; false when it never answered one.
  bool keysHeard(const SaleScope& scope) const;
  // Writes only when it changes: that keys are kept soon (a crash may lose it at no cost but a look-up), that
  // they are not before it returns.
  void rememberKeysHeard(const SaleScope& scope, bool heard);

  // The invoice the till saw answered last in the scope; none before the first.
  std::optional<QString> newestInvoice(const SaleScope& scope) const;
  // Keeps the id as the scope's latest, in memory at once and on disk soon after (a sale's answer waits on no
  // write for it; a crash in between loses only this hint).
  void rememberNewestInvoice(const SaleScope& scope, const QString& invoiceId);

  // The invoices of the scope whose sale this till knows, oldest first; at most kKnownInvoicesKept (the
  // newest).
  QList<KnownSaleInvoice> knownInvoices(const SaleScope& scope) const;
  // Adds them (an id already known is taken again with its newest time). In memory at once and on the disk
  // soon after, off the caller's thread, as the newest invoice is: a write the disk refuses is held in
  // memory and goes with the next write it takes; a program that ends while the disk still refuses it
  // forgets them, and such an invoice may then be shown to the cashier again as a candidate (never sent).
  void rememberKnownInvoices(const SaleScope& scope, const QList<KnownSaleInvoice>& invoices);
  static constexpr qsizetype kKnownInvoicesKept = 300;

  // How far the scope's back end's clock is ahead of the till's (seconds), as its last answer that named its
  // time told it; for this run only.
  std::optional<qint64> clockOffset(const SaleScope& scope) const;
  void rememberClockOffset(const SaleScope& scope, qint64 seconds);

private:
  // The entry's preference key and text; an unreadable entry in its place is kept aside first.
  std::pair<QString, QString> entryToWrite(const SaleInFlight& sale);
  // After the entry's write (a text) or removal (none): held for the run and PreferenceWriteError thrown when
  // the disk refused it (`onDisk`: the record the disk keeps).
  void settleEntry(const QString& key, const std::optional<QString>& text, bool stored,
                   const std::optional<QString>& onDisk = std::nullopt);
  quint64 beginWriting(const QString& key, const std::optional<QString>& text);
  void endWriting(const QString& key, quint64 writing);
  void clearOlder(const SaleInFlight& sale);
  // The entry as this run last wrote or removed it, whatever the disk took of it.
  std::optional<QString> recordText(const QString& key) const;
  // Moves the unreadable entry under `key` aside; false when the disk refused (the entry stays where it is).
  bool keepAside(const QString& key, const QString& text);

  std::shared_ptr<PreferenceStore> preferences_;
  // Records whose write (their text) or removal (none) the disk refused this run, by preference key: they
  // hold for the rest of the run, so that the sale's next press goes under the same key.
  std::map<QString, std::optional<QString>> held_;
  // Of the held removals: the record the disk still holds.
  std::map<QString, QString> removalsHeld_;
  // News of unreadable records the disk refused to keep, by preference key: told for the run.
  std::map<QString, Json> notesHeld_;
  // The back end's clock offset by scope text.
  std::map<QString, qint64> clockOffsets_;
  // Entries whose write (their text) or removal (none) the writer thread is doing, by preference key, with
  // the write's number: reads see them as they will be.
  std::map<QString, std::pair<std::optional<QString>, quint64>> writing_;
  quint64 writings_ = 0;
};

}  // namespace orvo
