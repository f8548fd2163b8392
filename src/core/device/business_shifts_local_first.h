#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/models/business_shift.h"

namespace orvo {

class PosOperationalStorage;

// Asks the back end for the branch's business shifts, disabled ones included.
using FetchBusinessShifts = std::function<QCoro::Task<QList<BusinessShift>>()>;

// The scope's shifts from the device's cache when it has an entry (an empty list too); otherwise fetched
// and then cached. An empty list, without asking anything, when either id is absent or empty; an empty
// list, with nothing cached, when the fetch or the write fails. Never throws.
QCoro::Task<QList<BusinessShift>> loadBusinessShiftsLocalFirst(FetchBusinessShifts fetchShifts,
                                                               std::optional<QString> companyId,
                                                               std::optional<QString> branchId,
                                                               PosOperationalStorage& storage);

// Caches the list for the scope when both ids are given and non-empty; otherwise does nothing. Throws
// PreferenceWriteError when the store refuses.
void cacheBusinessShifts(const std::optional<QString>& companyId, const std::optional<QString>& branchId,
                         const QList<BusinessShift>& shifts, PosOperationalStorage& storage);

}  // namespace orvo
