// The branch's waiters. Paths below are under /api/pos/v1/companies/{companyId}/branches/{branchId}.
//
//   GET    /waiters               ?per_page&with_disabled=1: {"data": [waiter, ...]}, by sort order; disabled
//                                 waiters only with with_disabled=1
//   POST   /waiters               {"name", "name_ar"?, "code"?, "sort_order"?} -> 201 {"data": waiter}; 422
//                                 for a missing name or a code another waiter has
//   PUT    /waiters/{id}          the same fields -> {"data": waiter}; 404
//   POST   /waiters/{id}/enable   enables it; 404
//   DELETE /waiters/{id}          disables it (the record stays); 404
//   POST   /waiters/reorder       {"waiters": [{"id", "sort_order"}, ...]}; 422 for an unknown id or a
//                                 malformed list
#include <QString>

#include <algorithm>

#include "backend/data/data_store.h"
#include "backend/local_backend.h"
#include "backend/routes/branch_records.h"
#include "backend/routes/operations_support.h"
#include "backend/routes/routes.h"

namespace orvo::backend {
namespace {

using namespace ops;

// The row's member as an integer, into `out`; false when the row is not an object or the member no integer.
bool readRowInteger(const Json& row, const char* key, qint64& out) {
  // Checked first because value() throws on JSON that is not an object, and rows come straight
  // from the request body.
  if (!row.is_object()) return false;
  const std::optional<qint64> value = integerOf(row.value(key, Json()));
  if (!value) return false;
  out = *value;
  return true;
}

// A missing or non-integer sort_order counts as 0, which lists the waiter ahead of those with
// positive orders.
qint64 sortOrderOf(const Json& waiter) { return integerOf(waiter.value("sort_order", Json())).value_or(0); }

// Filters, sorts and then cuts, in that order, so disabled waiters take no place on the page and
// the cut keeps the lowest sort orders. The page size is 15 when none is given and is held to
// 1..500: 0 becomes 1 and 9000 becomes 500.
HttpResponse listWaiters(LocalBackend& backend, const HttpRequest& request) {
  const bool withDisabled = request.queryValue(QStringLiteral("with_disabled")) == QStringLiteral("1");
  const qint64 perPage = std::clamp<qint64>(queryInteger(request, "per_page").value_or(15), 1, 500);
  Json list = Json::array();
  for (const Json& waiter : branchRecords(backend, request, "waiters")) {
    // Only an explicit false hides a waiter; a record without is_active counts as active.
    if (withDisabled || waiter.value("is_active", Json(true)) != Json(false)) list.push_back(waiter);
  }
  // Stable, so waiters with equal sort orders stay in the order they are stored.
  std::stable_sort(list.begin(), list.end(),
                   [](const Json& a, const Json& b) { return sortOrderOf(a) < sortOrderOf(b); });
  if (static_cast<qint64>(list.size()) > perPage) list.erase(list.begin() + perPage, list.end());
  return HttpResponse::json(Json{{"data", list}});
}

// The waiter fields of a create or update body, or the field errors.
std::optional<Json> waiterFields(LocalBackend& backend, const HttpRequest& request, const QString& ownId,
                                 Json& errors) {
  const Json body = bodyOf(request);
  const QString name = textOf(body, "name");
  const QString code = textOf(body, "code");
  if (name.isEmpty()) errors["name"] = Json::array({"The name field is required."});
  if (!code.isEmpty()) {
    for (const Json& other : branchRecords(backend, request, "waiters")) {
      // Skips the waiter being updated, so sending its own code back is no clash. Disabled waiters
      // are compared too, so their codes stay taken.
      if (textOf(other, "code") == code && DataStore::idText(other.value("id", Json())) != ownId) {
        errors["code"] = Json::array({"The code has already been taken."});
      }
    }
  }
  // Reached after both checks, so a body with no name and a taken code gets both errors in one
  // answer.
  if (!errors.empty()) return std::nullopt;
  // name_ar and code are written even when their text is empty, so an update without them clears
  // the stored values to null and to empty text.
  Json fields = {{"name", name.toStdString()},
                 {"name_ar", textOf(body, "name_ar").isEmpty() ? Json() : Json(textOf(body, "name_ar").toStdString())},
                 {"code", code.toStdString()}};
  // Left out unless it is an integer: an update then keeps the stored order, and createWaiter
  // picks one.
  if (const std::optional<qint64> order = integerOf(body.value("sort_order", Json()))) fields["sort_order"] = *order;
  return fields;
}

HttpResponse createWaiter(LocalBackend& backend, const HttpRequest& request) {
  Json errors = Json::object();
  std::optional<Json> fields = waiterFields(backend, request, QString(), errors);
  if (!fields) return validationFailure(errors);
  // Must be a reference, since the push_back below has to reach the stored list and not a copy.
  Json& waiters = branchRecords(backend, request, "waiters");
  // New waiters go last: with stored orders 1, 2 and 5 the next is 6, and in an empty branch it is
  // 1.
  qint64 lastOrder = 0;
  for (const Json& waiter : waiters) lastOrder = std::max(lastOrder, sortOrderOf(waiter));
  Json waiter = {{"id", nextRecordId(waiters)}};
  waiter.update(*fields);
  // A sort_order of 0 or less is treated as not given. updateWaiter has no such rule and stores
  // the number as sent.
  if (!waiter.contains("sort_order") || sortOrderOf(waiter) <= 0) waiter["sort_order"] = lastOrder + 1;
  waiter["is_active"] = true;
  waiters.push_back(waiter);
  return HttpResponse::json(201, Json{{"data", waiter}});
}

HttpResponse updateWaiter(LocalBackend& backend, const HttpRequest& request) {
  // Looked up before the body is checked, so an unknown id answers 404 even when the fields are
  // invalid too.
  Json* waiter = branchRecord(backend, request, "waiters", request.param(QStringLiteral("id")));
  if (!waiter) return notFound();
  Json errors = Json::object();
  const std::optional<Json> fields =
      waiterFields(backend, request, DataStore::idText(waiter->value("id", Json())), errors);
  if (!fields) return validationFailure(errors);
  // Merges into the stored record: id and is_active are not among the fields, so a disabled waiter
  // stays disabled.
  waiter->update(*fields);
  return HttpResponse::json(Json{{"data", *waiter}});
}

// Serves both the enable and the DELETE route. Only the flag changes, so repeating a call gives
// the same result and a disabled waiter can be enabled again with its data intact.
HttpResponse setActive(LocalBackend& backend, const HttpRequest& request, bool active) {
  Json* waiter = branchRecord(backend, request, "waiters", request.param(QStringLiteral("id")));
  if (!waiter) return notFound();
  (*waiter)["is_active"] = active;
  return HttpResponse::json(Json{{"data", *waiter}});
}

HttpResponse reorderWaiters(LocalBackend& backend, const HttpRequest& request) {
  const Json body = bodyOf(request);
  const auto rows = body.find("waiters");
  // find() gives end() for a body that is not an object, so that case also ends in this 422.
  if (rows == body.end() || !rows->is_array()) {
    return validationFailure(Json{{"waiters", Json::array({"The waiters field must be a list."})}});
  }
  // Collected first and applied only after every row has passed, so a bad third row leaves the
  // first two waiters unchanged. The pointers lead into the stored list; nothing may add or remove
  // waiters before they are used.
  std::vector<std::pair<Json*, qint64>> changes;
  for (const Json& row : *rows) {
    qint64 id = 0;
    qint64 order = 0;
    Json* waiter = nullptr;
    // A malformed row leaves the pointer null and so gets the same answer as an unknown id.
    if (readRowInteger(row, "id", id) && readRowInteger(row, "sort_order", order)) {
      waiter = branchRecord(backend, request, "waiters", QString::number(id));
    }
    if (!waiter) {
      return validationFailure(Json{{"waiters", Json::array({"The waiters list names an unknown waiter."})}});
    }
    changes.emplace_back(waiter, order);
  }
  // Applied in list order, so the last row wins when an id appears twice. Waiters not named keep
  // their order, even if it now equals another's.
  for (const auto& [waiter, order] : changes) (*waiter)["sort_order"] = order;
  return HttpResponse::message(200, QStringLiteral("Waiters reordered."));
}

}  // namespace

void registerWaiterRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  // Puts the branch prefix on each path and makes each route Protected, so a route added here
  // can't miss either.
  const auto add = [&](const char* method, const char* path, RouteHandler handler) {
    router.add(method, branchPattern(path), Access::Protected, std::move(handler));
  };
  add("GET", "/waiters", [&backend](const HttpRequest& r) { return listWaiters(backend, r); });
  add("POST", "/waiters", [&backend](const HttpRequest& r) { return createWaiter(backend, r); });
  // Can't be confused with the routes on {id}: the enable path has one segment more, and the
  // others use different methods.
  add("POST", "/waiters/reorder", [&backend](const HttpRequest& r) { return reorderWaiters(backend, r); });
  add("PUT", "/waiters/{id}", [&backend](const HttpRequest& r) { return updateWaiter(backend, r); });
  add("POST", "/waiters/{id}/enable", [&backend](const HttpRequest& r) { return setActive(backend, r, true); });
  add("DELETE", "/waiters/{id}", [&backend](const HttpRequest& r) { return setActive(backend, r, false); });
}

}  // namespace orvo::backend
