#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/services/keyed_post.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// A session read together with the whole answer it came in.
struct CashierSessionWithRaw {
  Json raw = Json::object();  // the answer's body; an empty object when there was none
  CashierSession session;
};

// A close under an idempotency key refused while invoices of the session are open, knowing whether the
// refusal named the key back (the back end's own answer, which says the session was not closed).
class KeyedCloseBlockedException : public CashierSessionCloseBlockedException {
public:
  KeyedCloseBlockedException(CashierSessionCloseBlockedException blocked, bool keyNamedBack)
      : CashierSessionCloseBlockedException(std::move(blocked)), keyNamedBack_(keyNamedBack) {}
  bool keyNamedBack() const { return keyNamedBack_; }

private:
  bool keyNamedBack_ = false;
};

// The cashier sessions of the selected branch ("<tenant>/cashier-sessions"): a terminal's open
// session, one session, pages of sessions, opening and closing, and a session's cash movements.
//
// Follows the resource-client convention (resource_client.h). Ids go into paths percent-encoded.
// The current-session, single-session and close requests carry "lang" (resolveApiLang of the
// language source at the moment of the call); the others carry none.
class CashierSessionsApi {
public:
  using LanguageSource = std::function<QString()>;

  CashierSessionsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                     LanguageSource language = {});

  // GET "/current" with "pos_terminal_id". The session may stand at the top level, under "data", or
  // under "session" at either level. Absent when the answer names no session with an id of at least
  // 1, when that session is not open, or on a 404 answer. Fallback: "Failed to load session.".
  QCoro::Task<std::optional<CashierSession>> current(qint64 terminalId);

  // GET "/<id>". Fallback: "Failed to load cashier session.".
  QCoro::Task<CashierSession> fetchSession(QString sessionId);
  QCoro::Task<CashierSessionWithRaw> fetchSessionWithRaw(QString sessionId);

  // GET with "per_page", "page", then "from_date" and "date_from" (resp. "to_date" and "date_to"),
  // both the trimmed date, when the date is not blank. Only sessions with a numeric id above 0 are
  // kept. Fallback: "Failed to load cashier sessions.".
  QCoro::Task<QList<CashierSession>> listSessions(int page, int pageSize,
                                                  std::optional<QString> fromDate = std::nullopt,
                                                  std::optional<QString> toDate = std::nullopt);

  // POST "/open" with "pos_terminal_id", "opening_cash" and, for a shift id above 0,
  // "business_shift_id". Fallback: "Failed to open session.".
  QCoro::Task<CashierSession> open(std::optional<qint64> businessShiftId, qint64 terminalId, double openingCash);

  // POST "/<id>/close" with "counted_cash" and, when `confirm` (close although invoices of the
  // session are still open), "confirm": true. Answers a copy of the answer's body. A 422 answer
  // throws CashierSessionCloseBlockedException with the invoices it lists; other failures are mapped
  // with "Failed to close session.".
  QCoro::Task<Json> closeWithResponse(bool confirm, QString sessionId, double countedCash);
  // The body of a close: "counted_cash" and, when `confirm`, "confirm": true.
  static Json closeBody(bool confirm, double countedCash);
  // As closeWithResponse with the body as it is, under the header "Idempotency-Key": the key (one per close;
  // the same again only for the same body). The 422 refusal throws KeyedCloseBlockedException.
  QCoro::Task<KeyedReply> closeOnce(QString sessionId, Json body, QString idempotencyKey);

  // GET "/<id>/cash-movements"; movements without an id and with a zero amount are dropped.
  // Fallback: "Failed to load cash movements.".
  QCoro::Task<QList<CashMovement>> fetchCashMovements(QString sessionId);
  // POST "/<id>/cash-movements" with "type", "amount" and a non-empty "note". Fallback: "Failed to
  // save cash movement.".
  QCoro::Task<void> createCashMovement(std::optional<QString> note, QString sessionId, QString type, double amount);
  // The body createCashMovement sends.
  static Json cashMovementBody(std::optional<QString> note, const QString& type, double amount);
  // As createCashMovement with the body as it is, under the header "Idempotency-Key": the key (one per
  // movement; the same again only for the same body). Fallback: "Failed to save cash movement.".
  QCoro::Task<KeyedReply> createCashMovementOnce(QString sessionId, Json body, QString idempotencyKey);
  // POST "/<id>/cash-movements/<movement id>" with "_method": "PUT", "type", "amount" and "note" (the
  // empty text clears it). Fallback: "Failed to update cash movement.".
  QCoro::Task<void> updateCashMovement(qint64 movementId, std::optional<QString> note, QString sessionId,
                                       QString type, double amount);
  // DELETE "/<id>/cash-movements/<movement id>". Fallback: "Failed to delete cash movement.".
  QCoro::Task<void> deleteCashMovement(qint64 movementId, QString sessionId);

  // The close refusal's message: the body's non-blank "message", else "data" -> "message" (trimmed),
  // else a non-blank text body (trimmed); absent otherwise.
  static std::optional<QString> extractCloseBlockedMessage(const Json& body);
  // "Cashier session cannot be closed while linked open or unpaid orders exist."
  static QString defaultCloseBlockedMessage();

private:
  QString lang() const;

  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
  LanguageSource language_;
};

}  // namespace orvo
