// The branch's generic settings. Paths below are under /api/pos/v1/companies/{companyId}/branches/{branchId}.
//
//   GET /settings     ?per_page&with_disabled: the settings both as key-value rows and nested by key:
//                     {"data": [{"key", "value", "group"}, ...], "pos_settings": {key: value, ...},
//                      "meta": {...}}
//
// The branch's "settings" resource holds the rows. Rows with "is_active" false are listed only with
// with_disabled=1 (and then only as rows).
#include <QString>

#include "backend/local_backend.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

using namespace ops;

HttpResponse listSettings(LocalBackend& backend, const HttpRequest& request) {
  const bool withDisabled = request.queryValue(QStringLiteral("with_disabled")) == QStringLiteral("1");
  Json rows = Json::array();
  Json nested = Json::object();
  for (const Json& row : branchRecords(backend, request, "settings")) {
    if (!row.is_object()) continue;
    const bool active = row.value("is_active", Json(true)) != Json(false);
    if (!active && !withDisabled) continue;
    rows.push_back(row);
    const QString key = textOf(row, "key");
    if (active && !key.isEmpty()) nested[key.toStdString()] = row.value("value", Json());
  }
  const qint64 total = static_cast<qint64>(rows.size());
  return HttpResponse::json(Json{{"data", rows},
                                 {"pos_settings", nested},
                                 {"meta", {{"current_page", 1}, {"per_page", total}, {"total", total}}}});
}

}  // namespace

void registerBranchSettingsRoutes(LocalBackend& backend) {
  backend.router().add("GET", branchPattern("/settings"), Access::Protected,
                       [&backend](const HttpRequest& request) { return listSettings(backend, request); });
}

}  // namespace orvo::backend
