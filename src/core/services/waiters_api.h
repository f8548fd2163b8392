#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

#include "core/models/pos_waiter.h"
#include "core/models/waiter_payload.h"
#include "core/utils/json.h"

namespace orvo {

namespace net {
class HttpClient;
}
class SessionStorage;

// The waiters of the selected branch ("<tenant>/waiters"). Follows the resource-client convention
// (resource_client.h); ids go into paths percent-encoded.
class WaitersApi {
public:
  // A waiter's place in a new order of the list.
  struct SortEntry {
    qint64 waiterId = 0;
    qint64 sortOrder = 0;
  };

  WaitersApi(std::shared_ptr<net::HttpClient> http, std::shared_ptr<SessionStorage> session);

  // GET with "per_page" = 100 and, when `withDisabled`, "with_disabled" = "1"; one page only. See
  // parseList. Fallback: "Failed to load waiters.".
  QCoro::Task<QList<PosWaiter>> fetchWaiters(bool withDisabled);
  // POST {"name" trimmed, "name_ar" and "code" trimmed when not blank, "sort_order" when above 0}.
  // An answer without the waiter's id fails with ApiException "Server did not return the new waiter
  // id.". Fallback: "Failed to create waiter.".
  QCoro::Task<PosWaiter> createWaiter(QString code, QString name, QString nameAr, qint64 sortOrder);
  // PUT "/<id>" with the payload. Fallback: "Failed to update waiter.".
  QCoro::Task<PosWaiter> updateWaiter(QString waiterId, WaiterPayload payload);
  // POST "/<id>/enable" without a body. Fallback: "Failed to enable waiter.".
  QCoro::Task<void> enableWaiter(QString waiterId);
  // DELETE "/<id>". Fallback: "Failed to disable waiter.".
  QCoro::Task<void> disableWaiter(QString waiterId);
  // POST "/reorder" {"waiters": [{"id", "sort_order"}, ...]} in the given order; an empty list sends
  // nothing. Fallback: "Failed to reorder waiters.".
  QCoro::Task<void> reorderWaiters(QList<SortEntry> order);

  // The listed waiters with an id, by sort order, then by name (UTF-16 code units: upper case first).
  static QList<PosWaiter> parseList(const Json& body);

private:
  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<SessionStorage> session_;
};

}  // namespace orvo
