/*
 * Lists, creates, updates and deletes the business shifts of the selected branch. Each public
 * method passes its shared pointers and arguments by value to a free coroutine, which builds the
 * path, awaits the request with its own fallback text and reads the answer. Create and update
 * share one reader for a single record, while the list reads its elements directly.
 */
#include "core/services/business_shifts_api.h"

#include "core/services/resource_client.h"
#include "core/utils/api_json.h"
#include "platform/net/http_client.h"

namespace orvo {

namespace {

using HttpPtr = std::shared_ptr<net::HttpClient>;
using SessionPtr = std::shared_ptr<SessionStorage>;

// `rest` is appended as it stands, so it must bring its own leading slash; left empty, it gives
// the collection's path used for listing and creating.
QString shiftsPath(const SessionStorage& session, const QString& rest = QString()) {
  return resource::scopedPath(session, QStringLiteral("/business-shifts") + rest);
}

// The slash is added here and the id goes through idSegment: for shift 12, shiftsPath ends in
// "/business-shifts/12".
QString shiftSegment(const QString& shiftId) { return QLatin1Char('/') + resource::idSegment(shiftId); }

BusinessShift readShift(const net::HttpResponse& response) {
  return BusinessShift::fromApi(ApiJson::unwrapRecord(resource::bodyOf(response)));
}

QCoro::Task<QList<BusinessShift>> loadShifts(HttpPtr http, SessionPtr session, bool withDisabled) {
  const QString path = shiftsPath(*session);
  net::QueryItems query;
  // When disabled shifts are not wanted the key is left out altogether; "0" is never sent.
  if (withDisabled) query.append({QStringLiteral("with_disabled"), QStringLiteral("1")});
  const net::HttpResponse response =
      co_await resource::withMappedErrors(http->get(path, query), QStringLiteral("Failed to load shifts."));
  QList<BusinessShift> shifts;
  for (const Json& element : ApiJson::extractList(resource::bodyOf(response))) {
    shifts.append(BusinessShift::fromApi(element));
  }
  co_return shifts;
}

QCoro::Task<BusinessShift> createOne(HttpPtr http, SessionPtr session, BusinessShiftPayload payload) {
  const QString path = shiftsPath(*session);
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->post(path, net::HttpBody::json(payload.toJson())), QStringLiteral("Failed to create shift."));
  // The caller gets the shift as the back end answered it, which need not equal the payload it
  // sent.
  co_return readShift(response);
}

QCoro::Task<BusinessShift> updateOne(HttpPtr http, SessionPtr session, QString shiftId, BusinessShiftPayload payload) {
  const QString path = shiftsPath(*session, shiftSegment(shiftId));
  const net::HttpResponse response = co_await resource::withMappedErrors(
      http->put(path, net::HttpBody::json(payload.toJson())), QStringLiteral("Failed to update shift."));
  co_return readShift(response);
}

QCoro::Task<void> deleteShiftRecord(HttpPtr http, SessionPtr session, QString shiftId) {
  const QString path = shiftsPath(*session, shiftSegment(shiftId));
  // Nothing is read from the answer; failure shows only as an exception when the task is awaited.
  co_await resource::withMappedErrors(http->deleteResource(path), QStringLiteral("Failed to delete shift."));
}

}  // namespace

BusinessShiftsApi::BusinessShiftsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session)
    : http_(std::move(http)), session_(std::move(session)) {}

QCoro::Task<QList<BusinessShift>> BusinessShiftsApi::fetchShifts(bool withDisabled) {
  return loadShifts(http_, session_, withDisabled);
}

QCoro::Task<BusinessShift> BusinessShiftsApi::createShift(BusinessShiftPayload payload) {
  return createOne(http_, session_, std::move(payload));
}

QCoro::Task<BusinessShift> BusinessShiftsApi::updateShift(QString shiftId, BusinessShiftPayload payload) {
  return updateOne(http_, session_, std::move(shiftId), std::move(payload));
}

QCoro::Task<void> BusinessShiftsApi::deleteShift(QString shiftId) {
  return deleteShiftRecord(http_, session_, std::move(shiftId));
}

}  // namespace orvo
