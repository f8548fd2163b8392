/*
 * Joins the HTTP server, router, data, tokens, injected faults and realtime service into one back
 * end. The constructor loads the data and installs the routes, and start() then opens HTTP first
 * and realtime second. A request enters at handle(), which logs it, chooses between an injected
 * failure, a parse error and the routed answer, and adds the delay and date. route() makes the
 * access checks before it calls the route's handler. Neither start() nor stop() clears the log,
 * the data or the faults.
 */
#include "backend/local_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QLocale>

#include <exception>

#include "backend/auth/route_rights.h"
#include "backend/data/catalogue_generator.h"
#include "backend/data/invoice_generator.h"
#include "backend/routes/routes.h"

namespace orvo::backend {

QString LocalBackend::defaultDataFile() {
  const QString given = qEnvironmentVariable("ORVO_BACKEND_DATA_FILE");
  // A variable that is set but empty counts as not given.
  if (!given.isEmpty()) return given;
  // The build keeps a copy beside the programs.
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("backend/demo_data.json"));
}

// The lambda captures this before the later members are built, which works because it is first
// called after start() has opened the port.
LocalBackend::LocalBackend(const QString& dataFile, QObject* parent)
    : QObject(parent), server_([this](HttpRequest request) { return handle(std::move(request)); }) {
  if (!dataFile.isEmpty()) dataUnreadable_ = !data_.loadFile(dataFile, &error_);
  installRoutes(*this);
}

LocalBackend::~LocalBackend() = default;  // the server drops its open connections with it

quint16 LocalBackend::start(quint16 port) {
  // When already serving, the requested port is ignored and the current one returned.
  if (server_.isListening()) return server_.port();
  // Data that could not be read keeps it from serving; a port that was taken before may be free now.
  if (dataUnreadable_) return 0;
  error_.clear();
  if (!server_.listen(QHostAddress::LocalHost, port)) {
    error_ = server_.errorString();
    return 0;
  }
  if (realtime_.start(realtimePort_) == 0) {
    error_ = QStringLiteral("The realtime service cannot listen on port %1.").arg(realtimePort_);
    // close() keeps the HTTP port held, so a retry with port 0 gets the same one.
    server_.close();
    return 0;
  }
  return server_.port();
}

void LocalBackend::stop() {
  server_.close();
  realtime_.stop();
}

QString LocalBackend::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }

QString LocalBackend::apiBase() const { return origin() + QLatin1String(kApiPrefix); }

void LocalBackend::failNext(const QByteArray& method, const QString& pathPattern, int status, std::optional<Json> body,
                            int times) {
  failNext(method, pathPattern, body ? HttpResponse::json(status, *body) : HttpResponse::empty(status), times);
}

void LocalBackend::failNext(const QByteArray& method, const QString& pathPattern, HttpResponse response, int times) {
  faults_.failNext(method, pathPattern, std::move(response), times);
}

void LocalBackend::refuseNext(const QByteArray& method, const QString& pathPattern, int status, const Json& body,
                              int times) {
  // The final true comes back from takeFailure() as namesKey, which makes handle() name the key.
  faults_.failNext(method, pathPattern, HttpResponse::json(status, body), times, true);
}

void LocalBackend::setDelay(const QByteArray& method, const QString& pathPattern, int ms) {
  faults_.setDelay(method, pathPattern, ms);
}

void LocalBackend::delayNext(const QByteArray& method, const QString& pathPattern, int ms, int times) {
  faults_.delayNext(method, pathPattern, ms, times);
}

void LocalBackend::generateCatalogue(const QString& companyId, const QString& branchId, int productCount) {
  // The qualified name is needed because the member function hides the free one here.
  data_.records(companyId, branchId, QStringLiteral("products")) = orvo::backend::generateCatalogue(productCount);
}

void LocalBackend::generateIssuedInvoices(const QString& companyId, const QString& branchId, int count) {
  data_.records(companyId, branchId, QStringLiteral("invoices")) =
      orvo::backend::generateIssuedInvoices(count, QDateTime::currentDateTimeUtc());
}

HttpResponse LocalBackend::handle(HttpRequest request) {
  QString bodyError;
  // A parse failure is only noted at this point: the request is still logged, and an injected
  // failure goes before the 400.
  const bool bodyOk = request.parseBody(&bodyError);
  request.readBearerToken();
  if (const auto user = tokens_.userFor(request.bearerToken)) request.userId = *user;
  // Logged as a copy before route() fills in params, so the log entry does not get the route's
  // values.
  requests_.push_back(request);

  HttpResponse response;
  bool namesKey = false;
  if (auto failure = faults_.takeFailure(request.method, request.path, &namesKey)) {
    response = std::move(*failure);
    if (namesKey && request.hasHeader("Idempotency-Key")) {
      response.withHeader("Idempotency-Key", request.header("Idempotency-Key").trimmed());
    }
  } else if (!bodyOk) {
    response = HttpResponse::message(400, bodyError);
  } else {
    response = route(request);
  }
  // The longer delay wins and they do not add up: 200 ms on the answer and 500 ms injected give
  // 500.
  response.delayMs = std::max(response.delayMs, faults_.takeDelay(request.method, request.path));
  // Every answer names the time on this back end's clock, as a server does.
  if (response.header("Date").isEmpty()) {
    // The C locale keeps day and month names in English on any machine, and now() is in UTC, as
    // the literal GMT requires.
    response.withHeader("Date", QLocale::c().toString(now(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1());
  }
  // A request that may have changed someone's access ends the realtime subscriptions it no longer covers.
  if (request.method != "GET") realtime_.endRevokedSubscriptions();
  // Emitted before the answer is returned, so a directly connected slot runs before any of it is
  // written.
  Q_EMIT requestHandled(QString::fromLatin1(request.method), request.path, response.status);
  return response;
}

HttpResponse LocalBackend::route(HttpRequest& request) {
  auto match = router_.match(request.method, request.path);
  if (!match) return HttpResponse::message(404, QStringLiteral("Not found."));
  const Route& route = *match->route;
  // Must come before the tenant checks, which read the company and branch from params.
  request.params = std::move(match->params);

  if (route.access == Access::Protected && request.userId.isEmpty()) {
    return HttpResponse::message(401, QStringLiteral("Unauthenticated."));
  }
  if (route.isTenantRoute()) {
    const QString companyId = request.param(QLatin1String(Router::kCompanyParam));
    const QString branchId = request.param(QLatin1String(Router::kBranchParam));
    // Existence is checked before membership, so an unknown branch gives 404 whoever asks.
    if (!data_.hasBranch(companyId, branchId)) return HttpResponse::message(404, QStringLiteral("Not found."));
    if (!request.userId.isEmpty() && !data_.mayUseBranch(request.userId, companyId, branchId)) {
      return HttpResponse::message(403, QStringLiteral("This action is unauthorized."));
    }
    if (!request.userId.isEmpty()) {
      if (auto refusal = refuseBranchRoute(data_, route.method, route.pattern.text(), companyId, branchId,
                                           request.userId)) {
        return std::move(*refusal);
      }
    }
  }
  try {
    return route.handler(request);
  } catch (const std::exception& e) {
    // The cause goes to the log only, while the client gets a fixed text.
    qWarning("local back end: %s %s failed: %s", request.method.constData(), qPrintable(route.pattern.text()),
             e.what());
    return HttpResponse::message(500, QStringLiteral("Server Error."));
  }
}

}  // namespace orvo::backend
