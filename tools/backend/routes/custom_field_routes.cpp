// The branch's invoice custom fields.
//
//   GET    .../custom-fields               the active fields; "with_disabled" = "1" adds the disabled ones;
//                                          paged by "page" and "per_page" (default 15)
//   POST   .../custom-fields               creates a field -> 201 {"data": field}
//   POST   .../custom-fields/{id}          with "_method" "PATCH" (or "PUT"): changes the members the body
//                                          names -> {"data": field}; 405 without the method override
//   POST   .../custom-fields/{id}/enable   makes a disabled field active again
//   DELETE .../custom-fields/{id}          disables the field (it keeps its definition)
//
// ... stands for /api/pos/v1/companies/{companyId}/branches/{branchId}. A stored field: {"id", "name",
// "name_ar", "type" ("text" or "select"), "options" (texts), "disabled_at" (null while active)}. Creating
// and changing answer 422 with field errors for a blank name, an unknown type and a select field without
// options; an unknown field gives 404.
#include <QDateTime>
#include <QString>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

const QString kResource = QStringLiteral("custom_fields");

QString prefixed(const char* path) { return QLatin1String(LocalBackend::kApiPrefix) + QLatin1String(path); }

Json& fieldsOf(LocalBackend& backend, const HttpRequest& request) {
  return backend.data().records(request.param(QLatin1String(Router::kCompanyParam)),
                                request.param(QLatin1String(Router::kBranchParam)), kResource);
}

Json* fieldOf(LocalBackend& backend, const HttpRequest& request) {
  for (Json& field : fieldsOf(backend, request)) {
    if (DataStore::idText(field.value("id", Json())) == request.param(QStringLiteral("id"))) return &field;
  }
  return nullptr;
}

HttpResponse list(LocalBackend& backend, const HttpRequest& request) {
  const bool withDisabled = request.queryValue(QStringLiteral("with_disabled")) == QStringLiteral("1");
  Json shown = Json::array();
  for (const Json& field : fieldsOf(backend, request)) {
    if (!withDisabled && !field.value("disabled_at", Json()).is_null()) continue;
    shown.push_back(field);
  }
  return HttpResponse::json(pagedAnswer(shown, request, 15));
}

// The record with the body's members put over it, and the field errors of the result.
Json applyBody(Json& record, const Json& body) {
  for (const char* key : {"name", "name_ar", "type", "options"}) {
    if (body.contains(key)) record[key] = body[key];
  }
  if (record.value("type", Json()) == "text") record["options"] = Json::array();
  Json errors = Json::object();
  if (bodyText(record, "name").trimmed().isEmpty()) errors["name"] = Json::array({"The name field is required."});
  const Json type = record.value("type", Json());
  if (type != "text" && type != "select") errors["type"] = Json::array({"The selected type is invalid."});
  const Json options = record.value("options", Json::array());
  if (type == "select" && (!options.is_array() || options.empty())) {
    errors["options"] = Json::array({"A select field needs at least one option."});
  }
  return errors;
}

HttpResponse create(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  if (!body.is_object()) return HttpResponse::message(400, QStringLiteral("The body must be a JSON object."));
  Json& fields = fieldsOf(backend, request);
  Json record = Json{{"id", nextRecordId(fields)}, {"name", ""}, {"name_ar", Json()}, {"type", "text"},
                     {"options", Json::array()}, {"disabled_at", Json()}};
  const Json errors = applyBody(record, body);
  if (!errors.empty()) return validationFailure(errors);
  fields.push_back(record);
  return HttpResponse::json(201, Json{{"data", record}});
}

HttpResponse update(LocalBackend& backend, const HttpRequest& request) {
  const Json body = request.json.value_or(Json::object());
  const QString method = bodyText(body, "_method").toUpper();
  if (method != QLatin1String("PATCH") && method != QLatin1String("PUT")) {
    return HttpResponse::message(405, QStringLiteral("The POST method is not supported for this route."));
  }
  Json* field = fieldOf(backend, request);
  if (!field) return HttpResponse::message(404, QStringLiteral("Custom field not found."));
  Json record = *field;
  const Json errors = applyBody(record, body);
  if (!errors.empty()) return validationFailure(errors);
  *field = record;
  return HttpResponse::json(Json{{"data", record}});
}

HttpResponse setDisabled(LocalBackend& backend, const HttpRequest& request, bool disabled) {
  Json* field = fieldOf(backend, request);
  if (!field) return HttpResponse::message(404, QStringLiteral("Custom field not found."));
  (*field)["disabled_at"] =
      disabled ? Json(QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()) : Json();
  return HttpResponse::message(200, disabled ? QStringLiteral("Custom field disabled.")
                                             : QStringLiteral("Custom field enabled."));
}

}  // namespace

void registerCustomFieldRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  const QString base = prefixed("/companies/{companyId}/branches/{branchId}/custom-fields");
  const QString one = base + QStringLiteral("/{id}");
  router.add("GET", base, Access::Protected, [&backend](const HttpRequest& request) { return list(backend, request); });
  router.add("POST", base, Access::Protected,
             [&backend](const HttpRequest& request) { return create(backend, request); });
  router.add("POST", one, Access::Protected,
             [&backend](const HttpRequest& request) { return update(backend, request); });
  router.add("POST", one + QStringLiteral("/enable"), Access::Protected,
             [&backend](const HttpRequest& request) { return setDisabled(backend, request, false); });
  router.add("DELETE", one, Access::Protected,
             [&backend](const HttpRequest& request) { return setDisabled(backend, request, true); });
}

}  // namespace orvo::backend
