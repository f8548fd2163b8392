#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

#include "backend/auth/token_store.h"
#include "backend/data/data_store.h"
#include "backend/faults/fault_injector.h"
#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/http/http_server.h"
#include "backend/json.h"
#include "backend/realtime/realtime_server.h"
#include "backend/routing/router.h"

namespace orvo::backend {

// The local stand-in for the multi-tenant back end: an in-memory REST API on 127.0.0.1, used in-process by
// integration tests (port 0) and by the demo program.
//
// Every request is logged, then answered in this order: an injected failure; 400 for a JSON or multipart
// body that does not parse; 404 {"message": "Not found."} without a route; 401 {"message":
// "Unauthenticated."} on a protected route without a valid bearer token; on a tenant route, 404 for an
// unknown company or branch, 403 when the signed-in user does not belong to the company, and 403 with a
// message when his access to the branch lacks the route's permission keys (auth/route_rights.h); else the
// route's handler (an exception from it becomes 500). An injected delay holds the answer back. After any
// request but a GET, the realtime subscriptions of users who lost their access to the channel end.
class LocalBackend : public QObject {
  Q_OBJECT

 public:
  static constexpr auto kApiPrefix = "/api/pos/v1";

  // The demo data: the file ORVO_BACKEND_DATA_FILE names, else the copy the build keeps beside the
  // programs ("backend/demo_data.json").
  static QString defaultDataFile();

  // Loads the data file (an empty path starts with no data). A file that does not load is reported by
  // errorString() and keeps start() from listening.
  explicit LocalBackend(const QString& dataFile = defaultDataFile(), QObject* parent = nullptr);
  ~LocalBackend() override;

  // Listens on 127.0.0.1 (port 0 picks a free one) and returns the port; 0 on failure (see errorString()).
  // The realtime service starts with it, on the port setRealtimePort gave (a free one by default).
  quint16 start(quint16 port = 0);
  // Stops answering and drops open connections, answered or not; the port stays taken (a new connection is
  // dropped at once) so that no other server takes it over, and start() serves on it again.
  void stop();
  bool isRunning() const { return server_.isListening(); }
  quint16 port() const { return server_.port(); }
  QString errorString() const { return error_; }

  QString origin() const;   // "http://127.0.0.1:<port>"
  QString apiBase() const;  // origin + "/api/pos/v1"

  Router& router() { return router_; }
  // The realtime (WebSocket) service and its account; see realtime/realtime_server.h.
  RealtimeServer& realtime() { return realtime_; }
  void setRealtimePort(quint16 port) { realtimePort_ = port; }
  DataStore& data() { return data_; }

  QString issueToken(const QString& userId) { return tokens_.issue(userId); }
  void revokeToken(const QString& token) { tokens_.revoke(token); }
  std::optional<QString> userForToken(const QString& token) const { return tokens_.userFor(token); }

  // Fault injection. Patterns are full paths in the router's syntax ("/api/pos/v1/companies/{c}/...").
  // The next `times` matching requests get `status` with the JSON body, or no body at all.
  void failNext(const QByteArray& method, const QString& pathPattern, int status,
                std::optional<Json> body = std::nullopt, int times = 1);
  void failNext(const QByteArray& method, const QString& pathPattern, HttpResponse response, int times = 1);
  // The back end's own refusal, in place of the next `times` matching requests: like failNext (answered
  // before the route, nothing done), but a keyed request gets its "Idempotency-Key" named back, as every
  // answer of this back end to a keyed request does. failNext's answers are those of something in front of
  // it (a proxy or gateway), which names no key.
  void refuseNext(const QByteArray& method, const QString& pathPattern, int status, const Json& body, int times = 1);
  // Matching requests are answered after at least `ms` milliseconds (0 removes it); other requests are
  // served meanwhile.
  void setDelay(const QByteArray& method, const QString& pathPattern, int ms);
  // Only the next `times` matching requests are answered late (by at least `ms` milliseconds).
  void delayNext(const QByteArray& method, const QString& pathPattern, int ms, int times = 1);
  void clearFaults() { faults_.clear(); }

  // The back end's clock: the times it stamps on invoices, and the "Date" every answer carries, are this
  // machine's time shifted by the offset (negative: behind). 0 by default.
  void setClockOffset(std::chrono::seconds offset) { clockOffset_ = offset; }
  QDateTime now() const { return QDateTime::currentDateTimeUtc().addSecs(clockOffset_.count()); }

  // Every request received, in order of arrival, as sent.
  const std::vector<HttpRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }

  // Replaces the branch's "products" with a generated catalogue of that many products (see
  // generateCatalogue in data/catalogue_generator.h). Throws std::out_of_range for an unknown branch.
  void generateCatalogue(const QString& companyId, const QString& branchId, int productCount);
  // Replaces the branch's "invoices" with that many generated issued invoices (see generateIssuedInvoices
  // in data/invoice_generator.h), dated from now. Throws std::out_of_range for an unknown branch.
  void generateIssuedInvoices(const QString& companyId, const QString& branchId, int count);

 Q_SIGNALS:
  // After each request: its method, path (without the query) and the answer's status.
  void requestHandled(const QString& method, const QString& path, int status);

 private:
  HttpResponse handle(HttpRequest request);
  HttpResponse route(HttpRequest& request);

  HttpServer server_;
  RealtimeServer realtime_;
  quint16 realtimePort_ = 0;
  Router router_;
  DataStore data_;
  TokenStore tokens_;
  FaultInjector faults_;
  std::vector<HttpRequest> requests_;
  QString error_;
  bool dataUnreadable_ = false;
  std::chrono::seconds clockOffset_{0};
};

}  // namespace orvo::backend
