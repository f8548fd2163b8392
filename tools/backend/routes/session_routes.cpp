// Terminals, cashier sessions with their cash movements, and business shifts of a branch. Paths below are
// under /api/pos/v1/companies/{companyId}/branches/{branchId}.
//
//   GET    /pos-terminals                          {"data": [terminal, ...]}
//   POST   /pos-terminals                          {"name", "device_id"}: registers the device (201), or
//                                                  renames the terminal already bound to that device id
//                                                  (200); {"data": terminal}; 422 with field errors
//
//   GET    /cashier-sessions                       ?per_page&page&from_date&to_date (opening dates,
//                                                  inclusive): {"data": [session, ...], "meta": {...}},
//                                                  newest first
//   GET    /cashier-sessions/current               ?pos_terminal_id: {"data": session}; 404 without an open
//                                                  session
//   GET    /cashier-sessions/{id}                  {"data": session with its "cash_movements"}; 404
//   POST   /cashier-sessions/open                  {"pos_terminal_id", "opening_cash", "business_shift_id"?}
//                                                  -> 201 {"data": session}; 422 for an unknown terminal or
//                                                  shift, a bad amount, or a terminal with an open session
//   POST   /cashier-sessions/{id}/close            {"counted_cash", "confirm"?}: 422 {"message",
//                                                  "open_invoices": [...]} while invoices of the session are
//                                                  open (drafts and unpaid ones) unless "confirm" is true;
//                                                  otherwise {"data": closed session}; 409 when closed already
//   GET    /cashier-sessions/{id}/cash-movements   {"data": [movement, ...]}
//   POST   /cashier-sessions/{id}/cash-movements   {"type": "pay_in"|"pay_out", "amount" > 0, "note"?} -> 201;
//                                                  422 for bad fields or a closed session
//   POST   /cashier-sessions/{id}/cash-movements/{movementId}   with "_method": "PUT": the same fields
//   DELETE /cashier-sessions/{id}/cash-movements/{movementId}
//
//   GET    /business-shifts                        ?with_disabled=1 lists disabled shifts too
//   POST   /business-shifts                        {"name", "start_time", "end_time" ("HH:mm"),
//                                                  "applicable_days"?} -> 201 {"data": shift}; 422
//   PUT    /business-shifts/{id}                   the same fields -> {"data": shift}; 404
//   DELETE /business-shifts/{id}                   404 for an unknown shift
//
// A close and a cash movement's create that carry an "Idempotency-Key" header are acted on once for that key
// (idempotency_keys.h); their answers can be lost on purpose like a sale's (invoice_answer_faults.h, actions
// "close" and "cash_movement").
//
// Sessions keep their totals ("cash_in", "cash_out", "cash_sales", "card_sales", "cash_refunds",
// "expected_cash") up to date: an open session adds them up again whenever it is read or its cash moves,
// and a close adds them up one last time and keeps them with the "difference" of the counted cash. The
// sales are the session's issued invoices paid in full ("payment_status" "close"; drafts and cancelled ones
// left out): a split by its rows, else the whole total under the invoice's method; "cash" counts as cash,
// "card", "mada", "debit" and "credit" as card, any other method as neither. The cash refunds are the
// credit notes paid back in cash ("payment_method" "cash") whose return named the session
// ("cashier_session_id"), whichever session sold the invoice. The expected cash is the opening cash plus
// the cash sales and cash in, less the cash out and the cash refunds.
//
// The invoices that block a close are the branch's "invoices" whose "cashier_session_id" is the session's
// and that are not cancelled: drafts (a table's running order or a parked cart), issued invoices kept open
// ("payment_status" "open"), and any whose "status" is "open", "pending" or "unpaid" unless paid in full
// ("payment_status" "close"). A draft saved again without the session (as a release from its table saves
// it) is no longer the session's.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/invoice_answer_faults.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

using namespace ops;

QString idParam(const HttpRequest& request, const char* name = "id") { return request.param(QLatin1String(name)); }

// ---- terminals ------------------------------------------------------------------------------------

HttpResponse listTerminals(LocalBackend& backend, const HttpRequest& request) {
  return HttpResponse::json(Json{{"data", branchRecords(backend, request, "pos_terminals")}});
}

HttpResponse registerTerminal(LocalBackend& backend, const HttpRequest& request) {
  const Json body = bodyOf(request);
  const QString name = textOf(body, "name");
  const QString deviceId = textOf(body, "device_id");
  Json errors = Json::object();
  if (name.isEmpty()) errors["name"] = Json::array({"The name field is required."});
  if (deviceId.isEmpty()) errors["device_id"] = Json::array({"The device id field is required."});
  if (!errors.empty()) return validationFailure(errors);

  Json& terminals = branchRecords(backend, request, "pos_terminals");
  for (Json& terminal : terminals) {
    if (textOf(terminal, "device_id") == deviceId) {
      terminal["name"] = name.toStdString();
      return HttpResponse::json(Json{{"data", terminal}});
    }
  }
  Json terminal = {{"id", nextRecordId(terminals)},
                   {"name", name.toStdString()},
                   {"device_id", deviceId.toStdString()},
                   {"created_at", nowText()}};
  terminals.push_back(terminal);
  return HttpResponse::json(201, Json{{"data", terminal}});
}

// ---- business shifts ------------------------------------------------------------------------------

bool isActive(const Json& record) { return record.value("is_active", Json(true)) != Json(false); }

HttpResponse listShifts(LocalBackend& backend, const HttpRequest& request) {
  const bool withDisabled = request.queryValue(QStringLiteral("with_disabled")) == QStringLiteral("1");
  Json list = Json::array();
  for (const Json& shift : branchRecords(backend, request, "business_shifts")) {
    if (withDisabled || isActive(shift)) list.push_back(shift);
  }
  return HttpResponse::json(Json{{"data", list}});
}

// The shift fields of a create or update body, or the field errors.
std::optional<Json> shiftFields(const Json& body, Json& errors) {
  static const QRegularExpression kTime(QStringLiteral(R"(^([01]\d|2[0-3]):[0-5]\d$)"));
  static const QStringList kDays = {QStringLiteral("sunday"),   QStringLiteral("monday"), QStringLiteral("tuesday"),
                                    QStringLiteral("wednesday"), QStringLiteral("thursday"), QStringLiteral("friday"),
                                    QStringLiteral("saturday")};
  const QString name = textOf(body, "name");
  const QString start = textOf(body, "start_time");
  const QString end = textOf(body, "end_time");
  if (name.isEmpty()) errors["name"] = Json::array({"The name field is required."});
  if (!kTime.match(start).hasMatch()) errors["start_time"] = Json::array({"The start time must be a time (HH:mm)."});
  if (!kTime.match(end).hasMatch()) errors["end_time"] = Json::array({"The end time must be a time (HH:mm)."});
  Json days = Json::array();
  const auto listed = body.find("applicable_days");
  if (listed != body.end() && !listed->is_null()) {
    bool valid = listed->is_array();
    if (valid) {
      for (const Json& day : *listed) {
        const QString text = day.is_string() ? QString::fromStdString(day.get<std::string>()).toLower() : QString();
        if (!kDays.contains(text)) valid = false;
        days.push_back(text.toStdString());
      }
    }
    if (!valid) errors["applicable_days"] = Json::array({"The applicable days must be days of the week."});
  }
  if (!errors.empty()) return std::nullopt;
  return Json{{"name", name.toStdString()},
              {"start_time", start.toStdString()},
              {"end_time", end.toStdString()},
              {"applicable_days", days}};
}

HttpResponse createShift(LocalBackend& backend, const HttpRequest& request) {
  Json errors = Json::object();
  const std::optional<Json> fields = shiftFields(bodyOf(request), errors);
  if (!fields) return validationFailure(errors);
  Json& shifts = branchRecords(backend, request, "business_shifts");
  Json shift = {{"id", nextRecordId(shifts)}};
  shift.update(*fields);
  shift["is_active"] = true;
  shifts.push_back(shift);
  return HttpResponse::json(201, Json{{"data", shift}});
}

HttpResponse updateShift(LocalBackend& backend, const HttpRequest& request) {
  Json* shift = branchRecord(backend, request, "business_shifts", idParam(request));
  if (!shift) return notFound();
  Json errors = Json::object();
  const std::optional<Json> fields = shiftFields(bodyOf(request), errors);
  if (!fields) return validationFailure(errors);
  shift->update(*fields);
  return HttpResponse::json(Json{{"data", *shift}});
}

HttpResponse deleteShift(LocalBackend& backend, const HttpRequest& request) {
  Json& shifts = branchRecords(backend, request, "business_shifts");
  const QString id = idParam(request);
  for (auto it = shifts.begin(); it != shifts.end(); ++it) {
    if (DataStore::idText(it->value("id", Json())) == id) {
      shifts.erase(it);
      return HttpResponse::message(200, QStringLiteral("Shift deleted."));
    }
  }
  return notFound();
}

// ---- cashier sessions -----------------------------------------------------------------------------

bool isOpenSession(const Json& session) { return session.value("status", Json()) == Json("open"); }

Json movementsOf(LocalBackend& backend, const HttpRequest& request, const QString& sessionId) {
  Json list = Json::array();
  for (const Json& movement : branchRecords(backend, request, "cash_movements")) {
    if (DataStore::idText(movement.value("cashier_session_id", Json())) == sessionId) list.push_back(movement);
  }
  return list;
}

double roundMoney(double value) { return std::round(value * 100.0) / 100.0; }

struct SessionSales {
  double cash = 0;
  double card = 0;
};

// Adds `amount` paid by `method` to the sales it counts in.
void addSale(SessionSales& sales, const QString& method, double amount) {
  const QString key = method.trimmed().toLower();
  if (key == QLatin1String("cash")) {
    sales.cash += amount;
  } else if (key == QLatin1String("card") || key == QLatin1String("mada") || key == QLatin1String("debit") ||
             key == QLatin1String("credit")) {
    sales.card += amount;
  }
}

// The cash and card sales of the session's paid invoices.
SessionSales salesOf(LocalBackend& backend, const HttpRequest& request, const QString& sessionId) {
  SessionSales sales;
  for (const Json& invoice : branchRecords(backend, request, "invoices")) {
    if (!invoice.is_object() || DataStore::idText(invoice.value("cashier_session_id", Json())) != sessionId) continue;
    if (invoice.value("draft", Json(false)) == Json(true)) continue;
    const QString status = textOf(invoice, "status").toLower();
    if (status == QLatin1String("draft") || status == QLatin1String("cancelled")) continue;
    if (invoice.value("payment_status", Json()) != Json("close")) continue;
    const Json payments = invoice.value("payments", Json::array());
    if (payments.is_array() && !payments.empty()) {
      for (const Json& row : payments) {
        if (!row.is_object()) continue;
        QString method = textOf(row, "payment_method");
        if (method.isEmpty()) method = textOf(row, "method");
        addSale(sales, method, numberOf(row.value("amount", Json())).value_or(0));
      }
    } else {
      addSale(sales, textOf(invoice, "payment_method"), numberOf(invoice.value("total", Json())).value_or(0));
    }
  }
  return sales;
}

// What the session paid back in cash for returned lines.
double cashRefundsOf(LocalBackend& backend, const HttpRequest& request, const QString& sessionId) {
  double refunds = 0;
  for (const Json& invoice : branchRecords(backend, request, "invoices")) {
    if (!invoice.is_object()) continue;
    const Json returns = invoice.value("returns", Json::array());
    if (!returns.is_array()) continue;
    for (const Json& creditNote : returns) {
      if (!creditNote.is_object() || DataStore::idText(creditNote.value("cashier_session_id", Json())) != sessionId) continue;
      if (textOf(creditNote, "payment_method").toLower() != QLatin1String("cash")) continue;
      refunds += numberOf(creditNote.value("amount", Json())).value_or(0);
    }
  }
  return refunds;
}

// Brings the session's sales, movement totals and expected cash up to date.
void refreshTotals(LocalBackend& backend, const HttpRequest& request, Json& session) {
  const QString sessionId = DataStore::idText(session.value("id", Json()));
  double cashIn = 0;
  double cashOut = 0;
  for (const Json& movement : movementsOf(backend, request, sessionId)) {
    const double amount = numberOf(movement.value("amount", Json())).value_or(0);
    (movement.value("type", Json()) == Json("pay_out") ? cashOut : cashIn) += amount;
  }
  const SessionSales sales = salesOf(backend, request, sessionId);
  const double refunds = cashRefundsOf(backend, request, sessionId);
  session["cash_in"] = cashIn;
  session["cash_out"] = cashOut;
  session["cash_sales"] = roundMoney(sales.cash);
  session["card_sales"] = roundMoney(sales.card);
  session["cash_refunds"] = roundMoney(refunds);
  const double opening = numberOf(session.value("opening_cash", Json())).value_or(0);
  session["expected_cash"] = roundMoney(opening + sales.cash + cashIn - cashOut - refunds);
}

// An open session read with its totals up to date; a closed one keeps those of its close.
Json& readSession(LocalBackend& backend, const HttpRequest& request, Json& session) {
  if (isOpenSession(session)) refreshTotals(backend, request, session);
  return session;
}

Json withMovements(LocalBackend& backend, const HttpRequest& request, Json session) {
  session["cash_movements"] = movementsOf(backend, request, DataStore::idText(session.value("id", Json())));
  return session;
}

Json* sessionFor(LocalBackend& backend, const HttpRequest& request) {
  return branchRecord(backend, request, "cashier_sessions", idParam(request));
}

HttpResponse listSessions(LocalBackend& backend, const HttpRequest& request) {
  const qint64 perPage = std::clamp<qint64>(queryInteger(request, "per_page").value_or(20), 1, 200);
  const qint64 page = std::max<qint64>(1, queryInteger(request, "page").value_or(1));
  const QString from = request.queryValue(QStringLiteral("from_date")).value_or(QString()).trimmed();
  const QString to = request.queryValue(QStringLiteral("to_date")).value_or(QString()).trimmed();

  Json matching = Json::array();
  Json& sessions = branchRecords(backend, request, "cashier_sessions");
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    const QString day = QString::fromStdString(it->value("opened_at", std::string())).left(10);
    if (!from.isEmpty() && day < from) continue;
    if (!to.isEmpty() && day > to) continue;
    matching.push_back(readSession(backend, request, *it));
  }
  Json pageRows = Json::array();
  for (qint64 i = (page - 1) * perPage; i < static_cast<qint64>(matching.size()) && i < page * perPage; ++i) {
    pageRows.push_back(matching[static_cast<size_t>(i)]);
  }
  const qint64 total = static_cast<qint64>(matching.size());
  return HttpResponse::json(Json{
      {"data", pageRows},
      {"meta", {{"current_page", page}, {"per_page", perPage}, {"total", total},
                {"last_page", std::max<qint64>(1, (total + perPage - 1) / perPage)}}}});
}

HttpResponse currentSession(LocalBackend& backend, const HttpRequest& request) {
  const QString terminalId = request.queryValue(QStringLiteral("pos_terminal_id")).value_or(QString()).trimmed();
  for (Json& session : branchRecords(backend, request, "cashier_sessions")) {
    if (isOpenSession(session) && DataStore::idText(session.value("pos_terminal_id", Json())) == terminalId) {
      return HttpResponse::json(Json{{"data", withMovements(backend, request, readSession(backend, request, session))}});
    }
  }
  return HttpResponse::message(404, QStringLiteral("No open cashier session for this terminal."));
}

HttpResponse showSession(LocalBackend& backend, const HttpRequest& request) {
  Json* session = sessionFor(backend, request);
  if (!session) return notFound();
  return HttpResponse::json(Json{{"data", withMovements(backend, request, readSession(backend, request, *session))}});
}

HttpResponse openSession(LocalBackend& backend, const HttpRequest& request) {
  const Json body = bodyOf(request);
  Json errors = Json::object();
  const std::optional<qint64> terminalId = integerOf(body.value("pos_terminal_id", Json()));
  const Json* terminal = terminalId ? branchRecord(backend, request, "pos_terminals", QString::number(*terminalId))
                                    : nullptr;
  if (!terminal) errors["pos_terminal_id"] = Json::array({"The selected pos terminal id is invalid."});
  const std::optional<double> openingCash = numberOf(body.value("opening_cash", Json()));
  if (!openingCash || *openingCash < 0) {
    errors["opening_cash"] = Json::array({"The opening cash must be a number of at least 0."});
  }
  const Json* shift = nullptr;
  if (body.contains("business_shift_id") && !body["business_shift_id"].is_null()) {
    const std::optional<qint64> shiftId = integerOf(body["business_shift_id"]);
    shift = shiftId ? branchRecord(backend, request, "business_shifts", QString::number(*shiftId)) : nullptr;
    if (!shift) errors["business_shift_id"] = Json::array({"The selected business shift id is invalid."});
  }
  if (!errors.empty()) return validationFailure(errors);

  Json& sessions = branchRecords(backend, request, "cashier_sessions");
  for (const Json& session : sessions) {
    if (isOpenSession(session) && DataStore::idText(session.value("pos_terminal_id", Json())) ==
                                      QString::number(*terminalId)) {
      return HttpResponse::message(422, QStringLiteral("This terminal already has an open cashier session."));
    }
  }
  Json session = {{"id", nextRecordId(sessions)},
                  {"status", "open"},
                  {"pos_terminal_id", *terminalId},
                  {"pos_terminal", {{"id", *terminalId}, {"name", terminal->value("name", Json(""))}}},
                  {"business_shift_id", shift ? shift->value("id", Json()) : Json()},
                  {"business_shift", shift ? Json{{"id", shift->value("id", Json())}, {"name", shift->value("name", Json(""))}}
                                           : Json()},
                  {"cashier_name", userName(backend, request).toStdString()},
                  {"opening_cash", *openingCash},
                  {"cash_sales", 0},
                  {"card_sales", 0},
                  {"opened_at", nowText()},
                  {"closed_at", nullptr},
                  {"counted_cash", nullptr}};
  refreshTotals(backend, request, session);
  sessions.push_back(session);
  return HttpResponse::json(201, Json{{"data", session}});
}

// The invoices that keep the session open, as rows of a refused close.
Json openInvoicesOf(LocalBackend& backend, const HttpRequest& request, const QString& sessionId) {
  static const QStringList kOpenStates = {QStringLiteral("open"), QStringLiteral("pending"), QStringLiteral("unpaid")};
  Json rows = Json::array();
  for (const Json& invoice : branchRecords(backend, request, "invoices")) {
    if (!invoice.is_object() || DataStore::idText(invoice.value("cashier_session_id", Json())) != sessionId) continue;
    QString status = textOf(invoice, "status").toLower();
    if (status == QLatin1String("cancelled") || status == QLatin1String("canceled")) continue;
    const bool draft = status == QLatin1String("draft") || invoice.value("draft", Json(false)) == Json(true);
    const Json paymentStatus = invoice.value("payment_status", Json());
    if (draft) {
      status = QStringLiteral("draft");
    } else if (paymentStatus == Json("close")) {
      // An invoice paid in full no longer blocks, whatever its status word still says.
      continue;
    } else if (paymentStatus == Json("open")) {
      // Issued and kept open: still to be paid.
      if (!kOpenStates.contains(status)) status = QStringLiteral("open");
    } else if (!kOpenStates.contains(status)) {
      continue;
    }
    Json row = {{"id", invoice.value("id", Json())},
                {"invoice_id", invoice.value("id", Json())},
                {"irn", draft ? Json("draft") : invoice.value("irn", Json())},
                {"ref", invoice.value("reference", invoice.value("ref", Json()))},
                {"amount", invoice.value("total", Json())},
                {"status", status.toStdString()},
                {"is_draft", draft}};
    if (draft) row["draft_invoice_id"] = invoice.value("id", Json());
    rows.push_back(std::move(row));
  }
  return rows;
}

HttpResponse closeSession(LocalBackend& backend, const HttpRequest& request) {
  Json* session = sessionFor(backend, request);
  if (!session) return notFound();
  if (!isOpenSession(*session)) return HttpResponse::message(409, QStringLiteral("This session is already closed."));
  const Json body = bodyOf(request);
  const std::optional<double> counted = numberOf(body.value("counted_cash", Json()));
  if (!counted || *counted < 0) {
    return validationFailure(Json{{"counted_cash", Json::array({"The counted cash must be a number of at least 0."})}});
  }
  const Json blockers = openInvoicesOf(backend, request, DataStore::idText(session->value("id", Json())));
  if (!blockers.empty() && body.value("confirm", Json(false)) != Json(true)) {
    return HttpResponse::json(
        422, Json{{"message", "Cashier session cannot be closed while linked open or unpaid orders exist."},
                  {"open_invoices", blockers}});
  }
  refreshTotals(backend, request, *session);
  (*session)["status"] = "closed";
  (*session)["closed_at"] = nowText();
  (*session)["counted_cash"] = *counted;
  (*session)["difference"] = roundMoney(*counted - numberOf((*session)["expected_cash"]).value_or(0));
  return loseAnswerWhenPending(backend, request, "close",
                               HttpResponse::json(Json{{"data", withMovements(backend, request, *session)}}));
}

// ---- cash movements -------------------------------------------------------------------------------

std::optional<Json> movementFields(const Json& body, Json& errors) {
  const QString type = textOf(body, "type");
  const std::optional<double> amount = numberOf(body.value("amount", Json()));
  if (type != QLatin1String("pay_in") && type != QLatin1String("pay_out")) {
    errors["type"] = Json::array({"The type must be pay_in or pay_out."});
  }
  if (!amount || *amount <= 0) errors["amount"] = Json::array({"The amount must be greater than 0."});
  if (!errors.empty()) return std::nullopt;
  Json fields = {{"type", type.toStdString()}, {"amount", *amount}};
  const auto note = body.find("note");
  fields["note"] = note != body.end() && note->is_string() && !note->get<std::string>().empty() ? *note : Json();
  return fields;
}

HttpResponse listMovements(LocalBackend& backend, const HttpRequest& request) {
  const Json* session = sessionFor(backend, request);
  if (!session) return notFound();
  return HttpResponse::json(Json{{"data", movementsOf(backend, request, idParam(request))}});
}

HttpResponse createMovement(LocalBackend& backend, const HttpRequest& request) {
  Json* session = sessionFor(backend, request);
  if (!session) return notFound();
  if (!isOpenSession(*session)) {
    return HttpResponse::message(422, QStringLiteral("Cash movements can only be recorded in an open session."));
  }
  Json errors = Json::object();
  const std::optional<Json> fields = movementFields(bodyOf(request), errors);
  if (!fields) return validationFailure(errors);
  Json& movements = branchRecords(backend, request, "cash_movements");
  Json movement = {{"id", nextRecordId(movements)}, {"cashier_session_id", session->value("id", Json())}};
  movement.update(*fields);
  movement["user_name"] = userName(backend, request).toStdString();
  movement["created_at"] = nowText();
  movements.push_back(movement);
  refreshTotals(backend, request, *session);
  return loseAnswerWhenPending(backend, request, "cash_movement", HttpResponse::json(201, Json{{"data", movement}}));
}

Json* movementFor(LocalBackend& backend, const HttpRequest& request) {
  Json* movement = branchRecord(backend, request, "cash_movements", idParam(request, "movementId"));
  if (!movement || DataStore::idText(movement->value("cashier_session_id", Json())) != idParam(request)) return nullptr;
  return movement;
}

HttpResponse updateMovement(LocalBackend& backend, const HttpRequest& request) {
  Json* session = sessionFor(backend, request);
  Json* movement = session ? movementFor(backend, request) : nullptr;
  if (!movement) return notFound();
  const Json body = bodyOf(request);
  if (textOf(body, "_method").toUpper() != QLatin1String("PUT")) {
    return HttpResponse::message(405, QStringLiteral("The POST method is not supported for this route."));
  }
  Json errors = Json::object();
  const std::optional<Json> fields = movementFields(body, errors);
  if (!fields) return validationFailure(errors);
  movement->update(*fields);
  refreshTotals(backend, request, *session);
  return HttpResponse::json(Json{{"data", *movement}});
}

HttpResponse deleteMovement(LocalBackend& backend, const HttpRequest& request) {
  Json* session = sessionFor(backend, request);
  if (!session || !movementFor(backend, request)) return notFound();
  Json& movements = branchRecords(backend, request, "cash_movements");
  const QString id = idParam(request, "movementId");
  for (auto it = movements.begin(); it != movements.end(); ++it) {
    if (DataStore::idText(it->value("id", Json())) == id) {
      movements.erase(it);
      break;
    }
  }
  refreshTotals(backend, request, *session);
  return HttpResponse::message(200, QStringLiteral("Cash movement deleted."));
}

}  // namespace

void registerSessionRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  const auto add = [&](const char* method, const char* path,
                       HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    router.add(method, branchPattern(path), Access::Protected,
               [&backend, handler](const HttpRequest& request) { return handler(backend, request); });
  };
  add("GET", "/pos-terminals", listTerminals);
  add("POST", "/pos-terminals", registerTerminal);

  add("GET", "/cashier-sessions", listSessions);
  add("GET", "/cashier-sessions/current", currentSession);
  add("GET", "/cashier-sessions/{id}", showSession);
  add("POST", "/cashier-sessions/open", openSession);
  const auto addOnce = [&](const char* path, const char* action,
                           HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    router.add("POST", branchPattern(path), Access::Protected, [&backend, handler, action](const HttpRequest& request) {
      return moneyRequestOnce(backend, request, action,
                              [&backend, handler](const HttpRequest& sent) { return handler(backend, sent); });
    });
  };
  addOnce("/cashier-sessions/{id}/close", "close", closeSession);
  add("GET", "/cashier-sessions/{id}/cash-movements", listMovements);
  addOnce("/cashier-sessions/{id}/cash-movements", "cash_movement", createMovement);
  add("POST", "/cashier-sessions/{id}/cash-movements/{movementId}", updateMovement);
  add("DELETE", "/cashier-sessions/{id}/cash-movements/{movementId}", deleteMovement);

  add("GET", "/business-shifts", listShifts);
  add("POST", "/business-shifts", createShift);
  add("PUT", "/business-shifts/{id}", updateShift);
  add("DELETE", "/business-shifts/{id}", deleteShift);
}

}  // namespace orvo::backend
