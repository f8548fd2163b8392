/*
 * Gives the route handlers shared ways to reach a branch's records and to read loosely typed
 * input. The company and branch ids come from the path parameters that a pattern from
 * branchPattern captures, so the record helpers suit only requests matched by such a route. The
 * readers report unusable input as an empty result instead of failing, which leaves the default or
 * the error answer to the caller.
 */
#include "backend/routes/operations_support.h"

#include <QDateTime>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"

namespace orvo::backend::ops {

QString branchPattern(const char* rest) {
  return QLatin1String(LocalBackend::kApiPrefix) + QStringLiteral("/companies/{companyId}/branches/{branchId}") +
         QLatin1String(rest);
}

Json& branchRecords(LocalBackend& backend, const HttpRequest& request, const char* resource) {
  return backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                request.param(QLatin1String(Router::kBranchParam)), QLatin1String(resource));
}

Json* branchRecord(LocalBackend& backend, const HttpRequest& request, const char* resource, const QString& id) {
  return backend.data().findRecord(request.param(QLatin1String(Router::kCompanyParam)),
                                   request.param(QLatin1String(Router::kBranchParam)), QLatin1String(resource), id);
}

Json bodyOf(const HttpRequest& request) {
  return request.json && request.json->is_object() ? *request.json : Json::object();
}

std::optional<double> numberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<qint64> integerOf(const Json& value) {
  // A JSON number with a fraction part gives nothing, even 3.0, as it is stored as a float and is
  // no string either.
  if (value.is_number_integer()) return value.get<qint64>();
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> queryInteger(const HttpRequest& request, const char* name) {
  const std::optional<QString> text = request.queryValue(QLatin1String(name));
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 number = text->trimmed().toLongLong(&ok);
  // Text beyond the 64-bit range also clears ok, so it counts as absent and the caller's default
  // applies.
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

QString textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>()).trimmed();
}

HttpResponse notFound() { return HttpResponse::message(404, QStringLiteral("Not found.")); }

std::string nowText() {
  // Qt gives only milliseconds, so quoted zeros fill up six digits: .123 becomes .123000Z. The Z
  // is literal too, hence the time must be UTC.
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'")).toStdString();
}

QString userName(LocalBackend& backend, const HttpRequest& request) {
  const BackendUser* user = backend.data().userById(request.userId);
  if (!user) return {};
  const auto it = user->record.find("name");
  return it != user->record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace orvo::backend::ops
