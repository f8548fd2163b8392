// The realtime service's side of the API, and the QR menu's hooks for tests and the demo.
//
//   POST /broadcasting/auth              {"socket_id", "channel_name", ...} as JSON or form fields, with the
//                                        user's bearer token -> {"auth": "<key>:<signature>"}; only for
//                                        "private-branches.<id>.qr-menu" of a branch the user holds an
//                                        active access to, as its branch routes ask (the "X-Company-ID"
//                                        header, when sent, must name the branch's company); 403 otherwise
//                                        (also for a revoked access), 422 without a socket id or channel;
//                                        the subscription made with the signature is the user's and ends
//                                        once he no longer holds that access (revoked, switched off); a
//                                        socket signed in as another user gets 403
//   POST /broadcasting/user-auth         {"socket_id"} as JSON or form fields, with the user's bearer token ->
//                                        {"auth": "<key>:<signature>", "user_data": "{\"id\":\"<user>\"}"}: what
//                                        the socket sends with "pusher:signin" to be his; a subscription of
//                                        that socket takes only his own grant
//   POST /dev/realtime/events            {"channel", "event", "data"}: publishes anything -> {"delivered": n}
//   POST /dev/realtime/waiter-call       {"branch_id", "table_id", "table_name", "request_id", "request_type"}
//   POST /dev/realtime/paid-order        {"company_id", "branch_id", "table_id", "items"}: stores an issued,
//                                        paid invoice and publishes it -> {"invoice_id", "delivered"}
//
// The /dev routes need no token: the local back end only listens on 127.0.0.1.
#include <QDateTime>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>

#include "backend/auth/branch_access.h"
#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/realtime/qr_menu_events.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/routes.h"

namespace orvo::backend {

QString qrMenuChannel(const QString& branchId) {
  return QStringLiteral("private-branches.") + branchId + QStringLiteral(".qr-menu");
}

int emitWaiterCall(LocalBackend& backend, const QString& branchId, const QString& requestId, qint64 tableId,
                   const QString& tableName, const QString& requestType) {
  Json data = Json::object();
  data["clientRequestId"] = requestId.toStdString();
  data["branchId"] = branchId.toStdString();
  data["tableId"] = tableId;
  data["tableName"] = tableName.toStdString();
  data["requestType"] = requestType.toStdString();
  data["requestedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
  return backend.realtime().trigger(qrMenuChannel(branchId), QLatin1String(kWaiterCallEvent), data);
}

// The price without VAT a product sells at: its price with VAT rules where the record states one (its own, or its
// base packaging's), without VAT to six decimals; else its price.
double sellingPriceExclVat(const Json& product, double vat) {
  double inclVat = product.value("price_incl_vat", Json()).is_number() ? product["price_incl_vat"].get<double>() : 0.0;
  for (const Json& packaging : product.value("packagings", Json::array())) {
    if (inclVat > 0) break;
    if (!packaging.is_object() || packaging.value("is_base", Json(false)) != Json(true)) continue;
    const Json price = packaging.value("sale_price_incl_vat", Json());
    if (price.is_number()) inclVat = price.get<double>();
  }
  if (!(inclVat > 0)) return product.value("price", Json(0.0)).is_number() ? product["price"].get<double>() : 0.0;
  return std::round(inclVat / (1 + std::max(vat, 0.0) / 100.0) * 1e6) / 1e6;
}

std::optional<Json> createQrMenuPaidInvoice(LocalBackend& backend, const QString& companyId, const QString& branchId,
                                            std::optional<qint64> tableId, const Json& items) {
  Json lines = items;
  if (!lines.is_array() || lines.empty()) {
    lines = Json::array();
    const Json& products = backend.data().records(companyId, branchId, QStringLiteral("products"));
    for (size_t i = 0; i < products.size() && lines.size() < 2; ++i) {
      const Json& product = products[i];
      const double vat = product.value("vat_rate", 15.0);
      lines.push_back(Json{{"id", product.value("id", Json())},
                           {"product_name", product.value("name_en", product.value("product_name", Json("Item")))},
                           {"quantity", qint64(i) + 1},
                           {"price", sellingPriceExclVat(product, vat)},
                           {"vat", vat}});
    }
  }
  Json body = Json::object();
  body["type"] = "simplified-tax-invoice";
  body["items"] = lines;
  body["tag_id"] = tableId ? Json(*tableId) : Json();
  body["payment_status"] = "close";
  body["payment_method"] = "card";

  HttpRequest request;
  request.method = "POST";
  request.path = QLatin1String(LocalBackend::kApiPrefix) + QStringLiteral("/companies/") + companyId +
                 QStringLiteral("/branches/") + branchId + QStringLiteral("/invoices");
  request.json = body;
  auto match = backend.router().match(request.method, request.path);
  if (!match || !backend.data().hasBranch(companyId, branchId)) return std::nullopt;
  request.params = match->params;
  const HttpResponse answer = match->route->handler(request);
  if (answer.status != 201) return std::nullopt;
  const Json created = Json::parse(answer.body.toStdString(), nullptr, false);
  if (!created.is_object()) return std::nullopt;
  const Json invoice = created.value("data", Json::object()).value("invoice", Json());
  if (!invoice.is_object()) return std::nullopt;
  // The QR menu's own marks on the stored invoice.
  Json* stored = backend.data().findRecord(companyId, branchId, QStringLiteral("invoices"),
                                           DataStore::idText(invoice.value("id", Json())));
  if (stored) (*stored)["source"] = "qr_menu";
  return stored ? *stored : invoice;
}

int emitPaidOrder(LocalBackend& backend, const QString& branchId, const Json& invoice, const QString& tableName,
                  const QString& eventName) {
  Json data = Json::object();
  data["invoice_id"] = invoice.value("id", Json());
  data["ref"] = invoice.value("ref", Json());
  data["table_id"] = invoice.value("tag_id", Json());
  if (!tableName.isEmpty()) data["table_name"] = tableName.toStdString();
  data["invoice"] = invoice;
  return backend.realtime().trigger(qrMenuChannel(branchId),
                                    eventName.isEmpty() ? QString::fromLatin1(kPaidOrderEvent) : eventName,
                                    Json{{"data", data}});
}

namespace {

// The request's fields: a JSON object body, or form fields.
Json fieldsOf(const HttpRequest& request) {
  if (request.json && request.json->is_object()) return *request.json;
  Json fields = Json::object();
  if (request.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded")) {
    QByteArray body = request.body;
    body.replace('+', ' ');
    const QUrlQuery query(QString::fromUtf8(body));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
      fields[name.toStdString()] = value.toStdString();
    }
  }
  return fields;
}

// The branch of a QR-menu channel ("private-branches.<id>.qr-menu"); empty for any other channel.
QString branchOfChannel(const QString& channel) {
  static const QRegularExpression kChannel(QStringLiteral("^private-branches\\.(\\d+)\\.qr-menu$"));
  const auto match = kChannel.match(channel);
  return match.hasMatch() ? match.captured(1) : QString();
}

// As for the branch's routes: the user works in the branch of the company and holds an active access to
// it there.
bool mayReceiveChannel(LocalBackend& backend, const QString& userId, const QString& companyId, const QString& channel) {
  const QString branchId = branchOfChannel(channel);
  return !branchId.isEmpty() && backend.data().hasBranch(companyId, branchId) &&
         backend.data().mayUseBranch(userId, companyId, branchId) &&
         activeGrant(backend.data(), companyId, branchId, userId).has_value();
}

HttpResponse authorizeChannel(LocalBackend& backend, const HttpRequest& request) {
  const Json fields = fieldsOf(request);
  const QString socketId = bodyText(fields, "socket_id").trimmed();
  const QString channel = bodyText(fields, "channel_name").trimmed();
  static const QRegularExpression kSocketId(QStringLiteral("^\\d+\\.\\d+$"));
  if (!kSocketId.match(socketId).hasMatch() || channel.isEmpty()) {
    return validationFailure(Json{{"socket_id", Json::array({"The socket id and channel name are required."})}});
  }
  const QString companyHeader = QString::fromUtf8(request.header("X-Company-ID")).trimmed();
  std::optional<QString> allowedFor;
  for (const Json& company : backend.data().companies()) {
    const QString companyId = DataStore::idText(company.value("id", Json()));
    if (!companyHeader.isEmpty() && companyHeader != companyId) continue;
    if (mayReceiveChannel(backend, request.userId, companyId, channel)) allowedFor = companyId;
  }
  if (!allowedFor) return HttpResponse::message(403, QStringLiteral("This action is unauthorized."));
  // A socket signed in as another user is not this user's to be signed for.
  if (!backend.realtime().claimSocket(socketId, request.userId)) {
    return HttpResponse::message(403, QStringLiteral("This socket belongs to another user."));
  }
  // The subscription made with this signature is the user's: it ends when he loses the access.
  backend.realtime().noteGrantee(socketId, channel, request.userId, *allowedFor, request.bearerToken);
  return HttpResponse::json(Json{{"auth", backend.realtime().authSignature(socketId, channel).toStdString()}});
}

HttpResponse authenticateUser(LocalBackend& backend, const HttpRequest& request) {
  const Json fields = fieldsOf(request);
  const QString socketId = bodyText(fields, "socket_id").trimmed();
  static const QRegularExpression kSocketId(QStringLiteral("^\\d+\\.\\d+$"));
  if (!kSocketId.match(socketId).hasMatch()) {
    return validationFailure(Json{{"socket_id", Json::array({"The socket id is required."})}});
  }
  const QString userData = QString::fromStdString(Json{{"id", request.userId.toStdString()}}.dump());
  return HttpResponse::json(Json{{"auth", backend.realtime().userSignature(socketId, userData).toStdString()},
                                 {"user_data", userData.toStdString()}});
}

HttpResponse publishEvent(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  const QString channel = bodyText(body, "channel");
  const QString event = bodyText(body, "event");
  if (channel.isEmpty() || event.isEmpty()) {
    return validationFailure(Json{{"event", Json::array({"The channel and event are required."})}});
  }
  const int delivered = backend.realtime().trigger(channel, event, body.value("data", Json::object()));
  return HttpResponse::json(Json{{"delivered", delivered}});
}

HttpResponse publishWaiterCall(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  const QString branchId = bodyText(body, "branch_id").isEmpty() ? QStringLiteral("1") : bodyText(body, "branch_id");
  bool ok = false;
  qint64 tableId = bodyText(body, "table_id").toLongLong(&ok);
  if (!ok) tableId = 1;
  QString tableName = bodyText(body, "table_name");
  if (tableName.isEmpty()) tableName = QStringLiteral("Table ") + QString::number(tableId);
  QString requestId = bodyText(body, "request_id");
  if (requestId.isEmpty()) requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QString type = bodyText(body, "request_type");
  if (type.isEmpty()) type = QStringLiteral("assistance");
  const int delivered = emitWaiterCall(backend, branchId, requestId, tableId, tableName, type);
  return HttpResponse::json(Json{{"request_id", requestId.toStdString()}, {"delivered", delivered}});
}

HttpResponse publishPaidOrder(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  const QString companyId = bodyText(body, "company_id").isEmpty() ? QStringLiteral("1") : bodyText(body, "company_id");
  const QString branchId = bodyText(body, "branch_id").isEmpty() ? QStringLiteral("1") : bodyText(body, "branch_id");
  bool ok = false;
  const qint64 tableId = bodyText(body, "table_id").toLongLong(&ok);
  const std::optional<Json> invoice = createQrMenuPaidInvoice(backend, companyId, branchId,
                                                              ok ? std::optional<qint64>(tableId) : std::nullopt,
                                                              body.value("items", Json()));
  if (!invoice) return HttpResponse::message(422, QStringLiteral("The order could not be stored."));
  QString tableName;
  if (ok) {
    if (const Json* tag = backend.data().findRecord(companyId, branchId, QStringLiteral("tags"), QString::number(tableId))) {
      tableName = bodyText(*tag, "name");
    }
  }
  const int delivered = emitPaidOrder(backend, branchId, *invoice, tableName);
  return HttpResponse::json(Json{{"invoice_id", invoice->value("id", Json())}, {"delivered", delivered}});
}

}  // namespace

void registerRealtimeRoutes(LocalBackend& backend) {
  backend.realtime().setAccessCheck(
      [&backend](const QString& userId, const QString& companyId, const QString& channel, const QString& token) {
        return backend.userForToken(token) == userId && mayReceiveChannel(backend, userId, companyId, channel);
      });
  Router& router = backend.router();
  auto on = [&backend](HttpResponse (*handler)(LocalBackend&, const HttpRequest&)) {
    return [&backend, handler](const HttpRequest& request) { return handler(backend, request); };
  };
  router.add("POST", QStringLiteral("/broadcasting/auth"), Access::Protected, on(authorizeChannel));
  router.add("POST", QStringLiteral("/broadcasting/user-auth"), Access::Protected, on(authenticateUser));
  router.add("POST", QStringLiteral("/dev/realtime/events"), Access::Public, on(publishEvent));
  router.add("POST", QStringLiteral("/dev/realtime/waiter-call"), Access::Public, on(publishWaiterCall));
  router.add("POST", QStringLiteral("/dev/realtime/paid-order"), Access::Public, on(publishPaidOrder));
}

}  // namespace orvo::backend
