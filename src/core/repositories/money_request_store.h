#pragma once

// The requests of this till that move money besides a sale (a return of an invoice's line, an invoice's
// cancel, a cash movement of a session, a session's close) whose answer never came. Each goes out under its
// own idempotency key, and its record is written before it leaves: it stays until its fate is known, so the
// next try on the same invoice or session settles it first instead of moving the money twice.
//
// What settles a request: the back end's answer under its key (done, once), or the back end's own refusal
// (not done: a JSON 4xx other than 408, 409, 425 and 429 naming the key back, "the key was used for another
// request" aside), or a connection that was never made. Anything else (no answer, a time-out, a dropped
// connection, a server error, a proxy's page) leaves it kept.
//
// Stored form: one preference a request, "pos_money_request_v1|" + the scope's text + "|" + its key, holding
// MoneyRequest::toJson as text. Written and removed on the preference store's writer thread; a write or
// removal the disk refuses is held in memory for the rest of the run (reads see it as it was meant) and
// PreferenceWriteError is thrown. Reads never throw (an entry that cannot be read is left where it is and
// reads as none).
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "core/repositories/sale_in_flight_store.h"
#include "core/utils/json.h"

namespace orvo {

class PreferenceStore;

enum class MoneyRequestKind { invoiceReturn, invoiceCancel, cashMovement, sessionClose };

struct MoneyRequest {
  MoneyRequestKind kind = MoneyRequestKind::invoiceReturn;
  SaleScope scope;  // the back end, company and branch it was sent to
  QString userId;   // who sent it: the key is theirs
  QString invoiceId;  // a return or a cancel
  QString lineId;     // a return
  QString sessionId;  // a cash movement or a close
  Json body = Json::object();  // as sent, to be sent again as it is
  QString key;                 // its "Idempotency-Key" (a random UUID)
  QDateTime startedAt;         // UTC, taken just before the record was written

  // What it moves money on: "invoice|<id>" for a return or a cancel, "session|<id>" for a cash movement or a
  // close. A new request on a subject waits until every kept one of it is settled.
  QString subject() const;
  static QString invoiceSubject(const QString& invoiceId);
  static QString sessionSubject(const QString& sessionId);

  Json toJson() const;
  // None when the kind, scope, target, key, start or body is missing.
  static std::optional<MoneyRequest> fromJson(const Json& json);

  bool operator==(const MoneyRequest&) const = default;
};

// The failure proves that this one request was not acted on: no connection was ever made, or the back end
// refused it in its own words (see above; a close refused for open invoices counts when it named the key
// back). Anything else leaves it open.
bool moneyRequestRefused(const std::exception_ptr& error);

class MoneyRequestStore {
public:
  static constexpr auto kPreferencePrefix = "pos_money_request_v1|";

  explicit MoneyRequestStore(std::shared_ptr<PreferenceStore> preferences);

  // The kept requests of the scope on the subject, of any user, oldest first.
  QList<MoneyRequest> kept(const SaleScope& scope, const QString& subject) const;
  // Writes the request's record (reads see it at once) with the disk's work off the caller's thread.
  QCoro::Task<> keepOffThread(MoneyRequest request);
  // Removes it likewise.
  QCoro::Task<> dropOffThread(MoneyRequest request);
  // The records whose write the disk refused this run, held in memory only (each call first tries to write
  // them again). A refused removal is not among them: reads see it gone, and the disk may bring it back at the
  // next start, where it is settled again.
  QList<MoneyRequest> heldInMemory();

private:
  std::optional<QString> textOf(const QString& key) const;
  // After a write (a text) or a removal (none): held and PreferenceWriteError thrown when the disk refused.
  void settle(const QString& key, const std::optional<QString>& text, bool stored);

  std::shared_ptr<PreferenceStore> preferences_;
  // Writes (their text) and removals (none) the disk refused this run, by preference key.
  std::map<QString, std::optional<QString>> held_;
  // Writes and removals on their way, by preference key, with their number.
  std::map<QString, std::pair<std::optional<QString>, quint64>> writing_;
  quint64 writings_ = 0;
};

}  // namespace orvo
