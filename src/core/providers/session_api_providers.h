#pragma once

// The providers of the clients of the branch's operations (cashier sessions, business shifts,
// terminals, branch settings, waiters) and of the branch's selling switches. Each client provider
// watches apiClientProvider and sessionStorageProvider, so a new API client or session store
// rebuilds it.
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/models/branch_pos_settings.h"
#include "platform/reactive/async_value.h"
#include "platform/reactive/future_provider.h"
#include "platform/reactive/provider.h"

namespace orvo {

class BranchSettingsApi;
class BusinessShiftsApi;
class CashierSessionsApi;
class PosTerminalsApi;
class WaitersApi;

namespace providers {
std::shared_ptr<CashierSessionsApi> buildCashierSessionsApi(Ref& ref);
std::shared_ptr<BusinessShiftsApi> buildBusinessShiftsApi(Ref& ref);
std::shared_ptr<PosTerminalsApi> buildPosTerminalsApi(Ref& ref);
std::shared_ptr<BranchSettingsApi> buildBranchSettingsApi(Ref& ref);
std::shared_ptr<WaitersApi> buildWaitersApi(Ref& ref);
QCoro::Task<BranchPosSettings> loadBranchPosSettings(Ref& ref);
}  // namespace providers

// Its language source reads the settings record's language at each call ("en" while the record
// cannot be read).
extern const Provider<std::shared_ptr<CashierSessionsApi>> cashierSessionsApiProvider;

extern const Provider<std::shared_ptr<BusinessShiftsApi>> businessShiftsApiProvider;

// Registers with this device's stable id (PosDeviceId over the preference store and the platform's
// device identity).
extern const Provider<std::shared_ptr<PosTerminalsApi>> posTerminalsApiProvider;

extern const Provider<std::shared_ptr<BranchSettingsApi>> branchSettingsApiProvider;

extern const Provider<std::shared_ptr<WaitersApi>> waitersApiProvider;

// The branch's selling switches, loaded asynchronously; watches sessionStorageProvider. Any failure
// of the load gives the defaults, so its value is never an error. Refresh it with the container's
// refresh; await the load in flight with its future.
extern const FutureProvider<BranchPosSettings> branchPosSettingsProvider;

// The settings in hand: the provider's value when it holds one, the defaults when it holds an error,
// and while it is still loading the loader's result (the defaults when the loader fails).
QCoro::Task<BranchPosSettings> ensureBranchPosSettings(AsyncValue<BranchPosSettings> current,
                                                       std::function<QCoro::Task<BranchPosSettings>()> loader);

}  // namespace orvo
