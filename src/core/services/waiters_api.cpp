/*
 * Turns the waiter operations of the selected branch into HTTP requests and reads the answers back
 * into PosWaiter records. The public methods are thin: they pass copies of the two shared pointers
 * and the moved arguments to a coroutine in the unnamed namespace, which builds the path from the
 * session, sends the request through resource::withMappedErrors and parses the body where one is
 * needed. The path is built anew on each call. List answers go through parseList, which drops
 * records without an id and sorts the rest.
 */
#include "core/services/waiters_api.h"

#include <algorithm>

#include "core/models/api_exception.h"
#include "core/models/json_writers.h"
#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

// `rest` is appended as it stands, so it has to bring its own leading slash and be encoded
// already, as waiterSegment does.
QString waitersPath(const SessionStorage& session, const QString& rest = QString()) {
  return resource::scopedPath(session, QStringLiteral("/waiters") + rest);
}

QString waiterSegment(const QString& waiterId) { return QLatin1Char('/') + resource::idSegment(waiterId); }

PosWaiter readWaiter(const net::HttpResponse& response) {
  return PosWaiter::fromApi(ApiJson::unwrapRecord(resource::bodyOf(response)));
}

QCoro::Task<QList<PosWaiter>> loadWaiters(HttpPtr http, SessionPtr session, bool withDisabled) {
  const QString path = waitersPath(*session);
  net::QueryItems query = {{QStringLiteral("per_page"), QStringLiteral("100")}};
  // The parameter is left out when false, not sent as "0".
  if (withDisabled) query.append({QStringLiteral("with_disabled"), QStringLiteral("1")});
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query), QStringLiteral("Failed to load waiters."));
  co_return WaitersApi::parseList(resource::bodyOf(response));
}

QCoro::Task<PosWaiter> createOne(HttpPtr http, SessionPtr session, QString code, QString name, QString nameAr,
                                 qint64 sortOrder) {
  const QString path = waitersPath(*session);
  Json body = Json::object();
  // The name is sent even when blank, unlike the optional members below: a code of "  " or a sort
  // order of 0 leaves its key out of the body.
  body["name"] = jsonText(name.trimmed());
  if (!nameAr.trimmed().isEmpty()) body["name_ar"] = jsonText(nameAr.trimmed());
  if (!code.trimmed().isEmpty()) body["code"] = jsonText(code.trimmed());
  if (sortOrder > 0) body["sort_order"] = sortOrder;
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->post(path, net::HttpBody::json(std::move(body))), QStringLiteral("Failed to create waiter."));
  PosWaiter created = readWaiter(response);
  // This is thrown after the POST itself succeeded, so the waiter may already exist on the server
  // and a plain retry could add a second one.
  if (created.id.isEmpty()) throw ApiException(QStringLiteral("Server did not return the new waiter id."));
  co_return created;
}

QCoro::Task<PosWaiter> updateOne(HttpPtr http, SessionPtr session, QString waiterId, WaiterPayload payload) {
  const QString path = waitersPath(*session, waiterSegment(waiterId));
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->put(path, net::HttpBody::json(payload.toJson())), QStringLiteral("Failed to update waiter."));
  // Unlike createOne, this does not check the id: an answer without one is returned as read.
  co_return readWaiter(response);
}

// The answer is discarded here and in disableOne, so a caller that needs the new state has to
// fetch the list again.
QCoro::Task<void> enableOne(HttpPtr http, SessionPtr session, QString waiterId) {
  const QString path = waitersPath(*session, waiterSegment(waiterId) + QStringLiteral("/enable"));
  co_await resource::withMappedErrors(http->post(path), QStringLiteral("Failed to enable waiter."));
}

QCoro::Task<void> disableOne(HttpPtr http, SessionPtr session, QString waiterId) {
  const QString path = waitersPath(*session, waiterSegment(waiterId));
  co_await resource::withMappedErrors(http->deleteResource(path), QStringLiteral("Failed to disable waiter."));
}

QCoro::Task<void> reorder(HttpPtr http, SessionPtr session, QList<WaitersApi::SortEntry> order) {
  const QString path = waitersPath(*session, QStringLiteral("/reorder"));
  // The path is built before this check, so a failure to build it is reported even for an empty
  // order.
  if (order.isEmpty()) co_return;
  Json rows = Json::array();
  // `rows` is an array, so the two pairs become one object, such as {"id": 7, "sort_order": 2}.
  // The ids are sent as numbers here, while the other calls carry them as text in the path.
  for (const WaitersApi::SortEntry& entry : order) rows.push_back({{"id", entry.waiterId}, {"sort_order", entry.sortOrder}});
  Json body = Json::object();
  body["waiters"] = std::move(rows);
  co_await resource::withMappedErrors(http->post(path, net::HttpBody::json(std::move(body))),
                                      QStringLiteral("Failed to reorder waiters."));
}

}  // namespace

WaitersApi::WaitersApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<PosWaiter>> WaitersApi::fetchWaiters(bool withDisabled) {
  return loadWaiters(http_, session_, withDisabled);
}

QCoro::Task<PosWaiter> WaitersApi::createWaiter(QString code, QString name, QString nameAr, qint64 sortOrder) {
  return createOne(http_, session_, std::move(code), std::move(name), std::move(nameAr), sortOrder);
}

QCoro::Task<PosWaiter> WaitersApi::updateWaiter(QString waiterId, WaiterPayload payload) {
  return updateOne(http_, session_, std::move(waiterId), std::move(payload));
}

QCoro::Task<void> WaitersApi::enableWaiter(QString waiterId) { return enableOne(http_, session_, std::move(waiterId)); }

QCoro::Task<void> WaitersApi::disableWaiter(QString waiterId) {
  return disableOne(http_, session_, std::move(waiterId));
}

QCoro::Task<void> WaitersApi::reorderWaiters(QList<SortEntry> order) {
  return reorder(http_, session_, std::move(order));
}

QList<PosWaiter> WaitersApi::parseList(const Json& body) {
  QList<PosWaiter> waiters;
  for (const Json& element : ApiJson::extractList(body)) {
    PosWaiter waiter = PosWaiter::fromApi(element);
    if (!waiter.id.isEmpty()) waiters.append(std::move(waiter));
  }
  // Waiters equal in both sort order and name keep the answer's order, because the sort is stable.
  // For example (2, "A"), (1, "b"), (1, "B") becomes "B", "b", "A".
  std::stable_sort(waiters.begin(), waiters.end(), [](const PosWaiter& a, const PosWaiter& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.name < b.name;  // QString compares UTF-16 code units
  });
  return waiters;
}

}  // namespace orvo
