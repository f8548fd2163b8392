/*
 * Answers a branch's business shifts from the device's store when the scope has an entry, and
 * otherwise awaits the fetch, stores its result and returns it. Failures of the fetch or the store
 * end as a log line and an empty list.
 */
#include "core/device/business_shifts_local_first.h"

#include <QLoggingCategory>

#include <exception>

#include "core/device/pos_operational_storage.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcShifts, "orvo.device")

bool hasId(const std::optional<QString>& id) { return id && !id->isEmpty(); }

}  // namespace

// The ids and the fetch function are taken by value, so they survive suspension; the storage is a
// reference and must outlive the task.
QCoro::Task<QList<BusinessShift>> loadBusinessShiftsLocalFirst(FetchBusinessShifts fetchShifts,
                                                               std::optional<QString> companyId,
                                                               std::optional<QString> branchId,
                                                               PosOperationalStorage& storage) {
  if (!hasId(companyId) || !hasId(branchId)) co_return QList<BusinessShift>();
  // Tests for an entry, not for content: a cached empty list is returned here without a fetch.
  if (std::optional<QList<BusinessShift>> cached = storage.getBusinessShifts(*companyId, *branchId)) {
    co_return QList<BusinessShift>(*cached);
  }
  try {
    QList<BusinessShift> shifts = co_await fetchShifts();
    // A refused write throws into the handlers below, so the caller then gets the empty list.
    storage.setBusinessShifts(*companyId, *branchId, shifts);
    co_return shifts;
  } catch (const std::exception& e) {
    qCWarning(lcShifts) << "business shifts unavailable:" << e.what();
  } catch (...) {
    qCWarning(lcShifts) << "business shifts unavailable";
  }
  co_return QList<BusinessShift>();
}

void cacheBusinessShifts(const std::optional<QString>& companyId, const std::optional<QString>& branchId,
                         const QList<BusinessShift>& shifts, PosOperationalStorage& storage) {
  if (!hasId(companyId) || !hasId(branchId)) return;
  storage.setBusinessShifts(*companyId, *branchId, shifts);
}

}  // namespace orvo
