/*
 * Runs the cashier session requests of the selected branch: finding the current session, loading,
 * listing, opening and closing sessions, and keeping their cash movements. Public methods resolve
 * the language where it is needed and hand everything by value to free coroutines, so these never
 * touch the API object. Closing and recording a movement each exist in two forms, a direct one and
 * one sent under an idempotency key supplied by the caller. The static helpers that build bodies
 * and read refusals are shared, so that both forms can agree on them.
 */
#include "core/services/cashier_sessions_api.h"

#include "core/models/cashier_session_close_blocked_exception.h"
#include "core/models/open_invoice_blocker.h"
#include "core/services/resource_client.h"
#include "core/services/session_storage.h"
#include "core/utils/api_json.h"
#include "core/utils/api_lang.h"
#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"
#include "core/utils/number_parsing.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"

namespace orvo {

namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

QString sessionsPath(const SessionStorage& session, const QString& rest = QString()) {
  return resource::scopedPath(session, QStringLiteral("/cashier-sessions") + rest);
}

QString sessionSegment(const QString& sessionId) { return QLatin1Char('/') + resource::idSegment(sessionId); }

// Base path for the movements of one session: session 7 gives
// ".../cashier-sessions/7/cash-movements". Update and delete append a slash and the movement id.
QString movementsPath(const SessionStorage& session, const QString& sessionId) {
  return sessionsPath(session, sessionSegment(sessionId) + QStringLiteral("/cash-movements"));
}

QCoro::Task<std::optional<CashierSession>> loadCurrent(HttpPtr http, SessionPtr session, qint64 terminalId,
                                                       QString lang) {
  const QString path = sessionsPath(*session, QStringLiteral("/current"));
  const net::QueryItems query = {{QStringLiteral("pos_terminal_id"), QString::number(terminalId)},
                                 {QStringLiteral("lang"), lang}};
  std::optional<net::HttpResponse> response;
  // The error is mapped in the handler and thrown after it, so the ApiException does not start
  // while the HttpError is still being handled.
  std::optional<ApiException> mapped;
  try {
    response = co_await http->get(path, query);
  } catch (const net::HttpError& failure) {
    // Here a 404 is a normal answer, "no current session"; it has to be sorted out before the
    // mapping below, which makes an exception of any other status.
    if (failure.statusCode() == 404) co_return std::nullopt;
    mapped.emplace(ApiJson::mapHttpError(failure, QStringLiteral("Failed to load session.")));
  }
  if (mapped) throw *mapped;

  // A page that is not JSON (a proxy's or a portal's in the back end's place) is no answer of it: it says
  // nothing of the session, so it is a failure, never "no session open".
  if (!response->data.is_object()) {
    throw ApiException(QStringLiteral("Failed to load session."));
  }
  const Json body = resource::bodyOf(*response);
  Json record = ApiJson::unwrapRecord(body);
  // The session may sit under "session" in the unwrapped record or beside it in the body, and the
  // record is searched first. {"session":{"id":5}} gives the inner object; without such an object
  // the unwrapped record itself is used.
  const Json* nested = firstPresent(record, "session");
  if (!nested) nested = firstPresent(body, "session");
  // `nested` can point into `record`, so a copy is flattened before `record` is overwritten.
  if (nested && nested->is_object()) record = ApiJson::flattenRecord(Json(*nested));

  // Text that does not parse counts as 0, so "12" goes on while "0" or "abc" ends as no session.
  // The test comes before fromApi, so no session is built from a record without a usable id.
  if (parseWholeNumber(readText(record, "id").trimmed()).value_or(0) < 1) co_return std::nullopt;
  CashierSession current = CashierSession::fromApi(record);
  // A session that is found but not open is reported like none at all, so a caller holding a value
  // can rely on isOpen().
  if (!current.isOpen()) co_return std::nullopt;
  co_return current;
}

QCoro::Task<CashierSessionWithRaw> loadSession(HttpPtr http, SessionPtr session, QString sessionId, QString lang) {
  const QString path = sessionsPath(*session, sessionSegment(sessionId));
  const net::QueryItems query = {{QStringLiteral("lang"), lang}};
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query), QStringLiteral("Failed to load cashier session."));
  CashierSessionWithRaw result;
  result.raw = resource::bodyOf(response);
  // Reads from result.raw, so that must be filled first. `raw` keeps the whole body, while
  // `session` is parsed from the unwrapped record only.
  result.session = CashierSession::fromApi(ApiJson::unwrapRecord(result.raw));
  co_return result;
}

QCoro::Task<CashierSession> loadSessionOnly(HttpPtr http, SessionPtr session, QString sessionId, QString lang) {
  CashierSessionWithRaw loaded = co_await loadSession(std::move(http), std::move(session), std::move(sessionId),
                                                      std::move(lang));
  // Shares the request and parsing of loadSession and drops the raw body, so both fetches of a
  // session fail in the same way.
  co_return CashierSession(loaded.session);
}

QCoro::Task<QList<CashierSession>> loadSessions(HttpPtr http, SessionPtr session, int page, int pageSize,
                                                std::optional<QString> fromDate, std::optional<QString> toDate) {
  const QString path = sessionsPath(*session);
  net::QueryItems query = {{QStringLiteral("per_page"), QString::number(pageSize)},
                           {QStringLiteral("page"), QString::number(page)}};
  // An absent or blank date adds nothing to the query. Otherwise the same trimmed text goes out
  // under both names, and the two must stay equal; the end date below is treated likewise.
  if (const QString from = fromDate.value_or(QString()).trimmed(); !from.isEmpty()) {
    query.append({QStringLiteral("from_date"), from});
    query.append({QStringLiteral("date_from"), from});
  }
  if (const QString to = toDate.value_or(QString()).trimmed(); !to.isEmpty()) {
    query.append({QStringLiteral("to_date"), to});
    query.append({QStringLiteral("date_to"), to});
  }
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->get(path, query), QStringLiteral("Failed to load cashier sessions."));
  // An answer that holds no list (a proxy's page, `{}`) says nothing of the sessions: a failure, never "none
  // open".
  const Json body = resource::bodyOf(response);
  if (!ApiJson::holdsList(body)) throw ApiException(QStringLiteral("Failed to load cashier sessions."));
  QList<CashierSession> sessions;
  for (const Json& element : ApiJson::extractList(body)) {
    CashierSession item = CashierSession::fromApi(element);
    // Entries without a positive numeric id are dropped after paging: 20 rows with one such entry
    // give 19 sessions, so a result shorter than pageSize does not prove that this was the last
    // page.
    if (item.numericId() > 0) sessions.append(std::move(item));
  }
  co_return sessions;
}

QCoro::Task<CashierSession> openSession(HttpPtr http, SessionPtr session, std::optional<qint64> businessShiftId,
                                        qint64 terminalId, double openingCash) {
  const QString path = sessionsPath(*session, QStringLiteral("/open"));
  Json body = Json::object();
  body["pos_terminal_id"] = terminalId;
  body["opening_cash"] = openingCash;
  // An absent, zero or negative shift id leaves the key out, so the session is opened without
  // naming a shift.
  if (businessShiftId && *businessShiftId > 0) body["business_shift_id"] = *businessShiftId;
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->postOnce(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to open session."));
  co_return CashierSession::fromApi(ApiJson::unwrapRecord(resource::bodyOf(response)));
}

QCoro::Task<Json> closeSession(HttpPtr http, SessionPtr session, bool confirm, QString sessionId, double countedCash,
                               QString lang) {
  net::HttpRequest request;
  request.method = QStringLiteral("POST");
  request.path = sessionsPath(*session, sessionSegment(sessionId) + QStringLiteral("/close"));
  request.query = {{QStringLiteral("lang"), lang}};
  request.body = net::HttpBody::json(CashierSessionsApi::closeBody(confirm, countedCash));
  // http->send receives the request as a whole and it is moved away there, so method, path, query,
  // body and this flag must all be set before the try block.
  request.sendOnce = true;

  std::optional<net::HttpResponse> response;
  std::optional<ApiException> mapped;
  std::optional<CashierSessionCloseBlockedException> blocked;
  try {
    response = co_await http->send(std::move(request));
  } catch (const net::HttpError& failure) {
    // Every 422 counts as a blocked close, even if its body lists no invoices; the other statuses
    // get the ordinary mapping.
    if (failure.statusCode() == 422) {
      // A failure may carry no response. The refusal is then JSON null, extractCloseBlockedMessage
      // finds nothing in it and the default message is used.
      const Json refusal = failure.response() ? failure.response()->data : Json();
      blocked.emplace(CashierSessionsApi::extractCloseBlockedMessage(refusal).value_or(
                          CashierSessionsApi::defaultCloseBlockedMessage()),
                      OpenInvoiceBlocker::parseListFromCloseError(refusal));
    } else {
      mapped.emplace(ApiJson::mapHttpError(failure, QStringLiteral("Failed to close session.")));
    }
  }
  // The handler sets at most one of the two, and if neither is set the request succeeded, so
  // `response` holds a value below.
  if (blocked) throw *blocked;
  if (mapped) throw *mapped;
  co_return resource::bodyOf(*response);
}

QCoro::Task<KeyedReply> closeKeyed(HttpPtr http, SessionPtr session, QString sessionId, Json body, QString key,
                                   QString lang) {
  const QString path = sessionsPath(*session, sessionSegment(sessionId) + QStringLiteral("/close"));
  // Gives the keyed close the same split by status as closeSession. It hands its exception back as
  // a pointer instead of throwing it, and both branches pass on keyNamedBack. It captures nothing,
  // so it may outlive this frame's locals.
  KeyedFailure failure = [](const net::HttpError& error, bool keyNamedBack) {
    if (error.statusCode() == 422) {
      const Json refusal = error.response() ? error.response()->data : Json();
      CashierSessionCloseBlockedException blocked(
          CashierSessionsApi::extractCloseBlockedMessage(refusal).value_or(CashierSessionsApi::defaultCloseBlockedMessage()),
          OpenInvoiceBlocker::parseListFromCloseError(refusal));
      // The blocked close is wrapped here to carry keyNamedBack, so closeOnce reports
      // KeyedCloseBlockedException where closeWithResponse throws the plain
      // CashierSessionCloseBlockedException.
      return std::make_exception_ptr(KeyedCloseBlockedException(std::move(blocked), keyNamedBack));
    }
    ApiException mapped = ApiJson::mapHttpError(error, QStringLiteral("Failed to close session."));
    // Must come before make_exception_ptr, which stores a copy: a flag set afterwards would not
    // reach the caller.
    mapped.withKeyNamedBack(keyNamedBack);
    return std::make_exception_ptr(mapped);
  };
  net::QueryItems query;
  query.append({QStringLiteral("lang"), lang});
  // Body and key are both the caller's and are not altered here, so a repeat can send the same
  // pair again. Awaiting here, not returning the inner task, keeps `http` and `path` alive in this
  // frame until the post is done.
  co_return co_await postUnderKey(http, path, std::move(query), std::move(body), std::move(key),
                                  QStringLiteral("Failed to close session."), std::move(failure));
}

QCoro::Task<KeyedReply> createMovementKeyed(HttpPtr http, SessionPtr session, QString sessionId, Json body,
                                            QString key) {
  const QString path = movementsPath(*session, sessionId);
  // Unlike closeKeyed this passes no failure converter, only the fallback text, as a refused
  // movement has no special exception here.
  co_return co_await postUnderKey(http, path, net::QueryItems(), std::move(body), std::move(key),
                                  QStringLiteral("Failed to save cash movement."));
}

QCoro::Task<QList<CashMovement>> loadMovements(HttpPtr http, SessionPtr session, QString sessionId) {
  const QString path = movementsPath(*session, sessionId);
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path), QStringLiteral("Failed to load cash movements."));
  QList<CashMovement> movements;
  for (const Json& element : ApiJson::extractList(resource::bodyOf(response))) {
    CashMovement movement = CashMovement::fromApi(element);
    // Only an entry with neither an id nor an amount is dropped: id 0 with amount 5 stays, id 4
    // with amount 0 stays, id 0 with amount 0 goes.
    if (movement.id >= 1 || movement.amount != 0) movements.append(std::move(movement));
  }
  co_return movements;
}

QCoro::Task<void> createMovement(HttpPtr http, SessionPtr session, std::optional<QString> note, QString sessionId,
                                 QString type, double amount) {
  const QString path = movementsPath(*session, sessionId);
  // Built by the same static helper that is open to callers of createCashMovementOnce, so both
  // ways of recording a movement can send the same fields.
  Json body = CashierSessionsApi::cashMovementBody(std::move(note), type, amount);
  co_await resource::withMappedErrors(http->postOnce(path, net::HttpBody::json(std::move(body))),
                                      QStringLiteral("Failed to save cash movement."));
}

QCoro::Task<void> updateMovement(HttpPtr http, SessionPtr session, qint64 movementId, std::optional<QString> note,
                                 QString sessionId, QString type, double amount) {
  const QString path = movementsPath(*session, sessionId) + QLatin1Char('/') + QString::number(movementId);
  Json body = Json::object();
  // The request is sent as a POST and asks for an update through this field; without it, it would
  // be a plain POST to the movement's path.
  body["_method"] = "PUT";
  body["type"] = type.toStdString();
  body["amount"] = amount;
  // The note is part of every update, as "" when absent, whereas cashMovementBody leaves an empty
  // note out. A caller who changes only the amount must pass the current note too, or an empty one
  // is sent.
  body["note"] = note.value_or(QString()).toStdString();
  co_await resource::withMappedErrors(http->post(path, net::HttpBody::json(std::move(body))),
                                      QStringLiteral("Failed to update cash movement."));
}

QCoro::Task<void> deleteMovement(HttpPtr http, SessionPtr session, qint64 movementId, QString sessionId) {
  const QString path = movementsPath(*session, sessionId) + QLatin1Char('/') + QString::number(movementId);
  co_await resource::withMappedErrors(http->deleteResource(path), QStringLiteral("Failed to delete cash movement."));
}

}  // namespace

CashierSessionsApi::CashierSessionsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session,
                                       LanguageSource language)
    : http_(std::move(http)), session_(std::move(session)), language_(std::move(language)) {}

// Asked anew on each call, so a changed language applies from the next request on. An unset source
// cannot be called, so an empty text is resolved in its place.
QString CashierSessionsApi::lang() const { return resolveApiLang(language_ ? language_() : QString()); }

QCoro::Task<std::optional<CashierSession>> CashierSessionsApi::current(qint64 terminalId) {
  // lang() runs here, before the coroutine is entered, and its result is copied in, so the
  // language is fixed for the request and `this` is not needed later.
  return loadCurrent(http_, session_, terminalId, lang());
}

QCoro::Task<CashierSession> CashierSessionsApi::fetchSession(QString sessionId) {
  return loadSessionOnly(http_, session_, std::move(sessionId), lang());
}

QCoro::Task<CashierSessionWithRaw> CashierSessionsApi::fetchSessionWithRaw(QString sessionId) {
  return loadSession(http_, session_, std::move(sessionId), lang());
}

QCoro::Task<QList<CashierSession>> CashierSessionsApi::listSessions(int page, int pageSize,
                                                                    std::optional<QString> fromDate,
                                                                    std::optional<QString> toDate) {
  return loadSessions(http_, session_, page, pageSize, std::move(fromDate), std::move(toDate));
}

QCoro::Task<CashierSession> CashierSessionsApi::open(std::optional<qint64> businessShiftId, qint64 terminalId,
                                                     double openingCash) {
  return openSession(http_, session_, businessShiftId, terminalId, openingCash);
}

QCoro::Task<Json> CashierSessionsApi::closeWithResponse(bool confirm, QString sessionId, double countedCash) {
  return closeSession(http_, session_, confirm, std::move(sessionId), countedCash, lang());
}

Json CashierSessionsApi::closeBody(bool confirm, double countedCash) {
  Json body = Json::object();
  body["counted_cash"] = countedCash;
  // The key is present only when confirming: closeBody(false, 50) gives just "counted_cash",
  // closeBody(true, 50) adds "confirm": true.
  if (confirm) body["confirm"] = true;
  return body;
}

QCoro::Task<KeyedReply> CashierSessionsApi::closeOnce(QString sessionId, Json body, QString idempotencyKey) {
  // The body is sent as given, so a caller normally makes it with closeBody first and keeps it
  // together with the key.
  return closeKeyed(http_, session_, std::move(sessionId), std::move(body), std::move(idempotencyKey), lang());
}

Json CashierSessionsApi::cashMovementBody(std::optional<QString> note, const QString& type, double amount) {
  Json body = Json::object();
  body["type"] = type.toStdString();
  body["amount"] = amount;
  if (note && !note->isEmpty()) body["note"] = note->toStdString();
  return body;
}

QCoro::Task<KeyedReply> CashierSessionsApi::createCashMovementOnce(QString sessionId, Json body,
                                                                   QString idempotencyKey) {
  return createMovementKeyed(http_, session_, std::move(sessionId), std::move(body), std::move(idempotencyKey));
}

QCoro::Task<QList<CashMovement>> CashierSessionsApi::fetchCashMovements(QString sessionId) {
  return loadMovements(http_, session_, std::move(sessionId));
}

QCoro::Task<void> CashierSessionsApi::createCashMovement(std::optional<QString> note, QString sessionId, QString type,
                                                         double amount) {
  return createMovement(http_, session_, std::move(note), std::move(sessionId), std::move(type), amount);
}

QCoro::Task<void> CashierSessionsApi::updateCashMovement(qint64 movementId, std::optional<QString> note,
                                                         QString sessionId, QString type, double amount) {
  return updateMovement(http_, session_, movementId, std::move(note), std::move(sessionId), std::move(type), amount);
}

QCoro::Task<void> CashierSessionsApi::deleteCashMovement(qint64 movementId, QString sessionId) {
  return deleteMovement(http_, session_, movementId, std::move(sessionId));
}

// Searches a refusal in a fixed order: "message" at the top, then "message" inside "data", then a
// body that is itself a string. With null, a list or an object holding neither message the result
// is nullopt, and both close paths put the default text in its place.
std::optional<QString> CashierSessionsApi::extractCloseBlockedMessage(const Json& body) {
  if (body.is_object()) {
    if (const QString message = readTrimmedText(body, "message"); !message.isEmpty()) return message;
    if (const Json* data = firstPresent(body, "data"); data && data->is_object()) {
      // jsonTextForm is used because this message need not be a JSON string.
      if (const Json* message = firstPresent(*data, "message")) return jsonTextForm(*message).trimmed();
    }
  }
  if (body.is_string()) {
    const QString text = QString::fromStdString(body.get<std::string>()).trimmed();
    if (!text.isEmpty()) return text;
  }
  return std::nullopt;
}

QString CashierSessionsApi::defaultCloseBlockedMessage() {
  return QStringLiteral("Cashier session cannot be closed while linked open or unpaid orders exist.");
}

}  // namespace orvo
