#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/business_shift.h"
#include "core/models/business_shift_payload.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The business shifts of the selected branch ("<tenant>/business-shifts"). Follows the
// resource-client convention (resource_client.h); its update is a real PUT.
class BusinessShiftsApi {
public:
  BusinessShiftsApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET, with "with_disabled" = "1" only when `withDisabled`. Every listed element is read as a plain
  // object, in the back end's order, none dropped. Fallback: "Failed to load shifts.".
  QCoro::Task<QList<BusinessShift>> fetchShifts(bool withDisabled = true);
  // POST the payload. Fallback: "Failed to create shift.".
  QCoro::Task<BusinessShift> createShift(BusinessShiftPayload payload);
  // PUT "/<id>" with the payload. Fallback: "Failed to update shift.".
  QCoro::Task<BusinessShift> updateShift(QString shiftId, BusinessShiftPayload payload);
  // DELETE "/<id>". Fallback: "Failed to delete shift.".
  QCoro::Task<void> deleteShift(QString shiftId);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
