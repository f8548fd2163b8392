/*
 * Builds the clients of a branch's operations and loads its selling switches. Each client gets its
 * HTTP client and session store from watched providers; two also get a callback, so the language
 * and the device id are worked out when asked for, not when the client is built. The switches are
 * loaded through the branch settings client, and a failed load ends in the defaults instead of an
 * error.
 */
#include "core/providers/session_api_providers.h"

#include <QLoggingCategory>

#include <exception>

#include "core/device/pos_device_id.h"
#include "core/providers/app_providers.h"
#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/branch_settings_api.h"
#include "core/services/business_shifts_api.h"
#include "core/services/cashier_sessions_api.h"
#include "core/services/pos_terminals_api.h"
#include "core/services/waiters_api.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/clock.h"
#include "platform/prefs/preference_store.h"
#include "platform/system/device_identity.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSessionProviders, "orvo.session")

}  // namespace

namespace providers {

std::shared_ptr<CashierSessionsApi> buildCashierSessionsApi(Ref& ref) {
  // The callback outlives this call, so it captures a copy of the ref and not the reference
  // parameter.
  Ref self = ref;
  CashierSessionsApi::LanguageSource language = [self]() mutable -> QString {
    if (!self.mounted()) return {};
    try {
      // A read, not a watch: a changed language does not rebuild the client, yet the next call of
      // the callback sees it.
      return self.read(appSettingsProvider).languageCode;
    } catch (const std::exception& e) {
      qCWarning(lcSessionProviders) << "settings language unavailable:" << e.what();
      return {};
    }
  };
  return std::make_shared<CashierSessionsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider),
                                              std::move(language));
}

std::shared_ptr<BusinessShiftsApi> buildBusinessShiftsApi(Ref& ref) {
  return std::make_shared<BusinessShiftsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

std::shared_ptr<PosTerminalsApi> buildPosTerminalsApi(Ref& ref) {
  // Both are read, not watched, so replacing either provider's value does not rebuild this client;
  // the callback shares ownership of the objects found here.
  std::shared_ptr<PreferenceStore> preferences = ref.read(sharedPreferencesProvider);
  std::shared_ptr<DeviceIdentity> identity = ref.read(deviceIdentityProvider);
  PosTerminalsApi::DeviceIdSource deviceId = [preferences, identity]() {
    return PosDeviceId::resolve(*preferences, *identity, systemClock());
  };
  return std::make_shared<PosTerminalsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider),
                                           std::move(deviceId));
}

std::shared_ptr<BranchSettingsApi> buildBranchSettingsApi(Ref& ref) {
  return std::make_shared<BranchSettingsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

std::shared_ptr<WaitersApi> buildWaitersApi(Ref& ref) {
  return std::make_shared<WaitersApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

QCoro::Task<BranchPosSettings> loadBranchPosSettings(Ref& ref) {
  // Held in the coroutine's frame, so the client stays alive through the await even if its
  // provider is rebuilt meanwhile.
  std::shared_ptr<BranchSettingsApi> api;
  try {
    // The result is dropped on purpose: the watch is there to run the load again when the session
    // store is replaced. The ref is used only before the await, because a reference parameter may
    // no longer be valid after a suspension.
    ref.watch(sessionStorageProvider);
    api = ref.read(branchSettingsApiProvider);
  } catch (const std::exception& e) {
    qCWarning(lcSessionProviders) << "branch settings client unavailable:" << e.what();
    co_return BranchPosSettings(BranchPosSettings::defaults());
  }
  std::optional<BranchPosSettings> loaded;
  try {
    auto fetch = api->fetch();
    loaded = co_await std::move(fetch);
  } catch (const std::exception& e) {
    qCInfo(lcSessionProviders) << "branch settings load failed; using the defaults:" << e.what();
  }
  // A failed fetch leaves loaded empty, which gives the defaults here.
  co_return loaded.value_or(BranchPosSettings::defaults());
}

}  // namespace providers

// The parameters are taken by value so that they live in the coroutine's frame across the await.
QCoro::Task<BranchPosSettings> ensureBranchPosSettings(AsyncValue<BranchPosSettings> current,
                                                       std::function<QCoro::Task<BranchPosSettings>()> loader) {
  // The value is tested before the error, so settings already in hand win over both an error and a
  // new load.
  if (current.hasValue()) co_return current.value();
  // An error is not retried with the loader. An empty loader is caught here because calling an
  // empty std::function throws.
  if (current.hasError() || !loader) co_return BranchPosSettings(BranchPosSettings::defaults());
  std::optional<BranchPosSettings> loaded;
  try {
    auto load = loader();
    // The call is inside the try, so a loader that throws before it returns a task also ends in
    // the defaults.
    loaded = co_await std::move(load);
  } catch (const std::exception&) {
    loaded.reset();
  }
  co_return loaded.value_or(BranchPosSettings::defaults());
}

const Provider<std::shared_ptr<CashierSessionsApi>> cashierSessionsApiProvider{
    providers::buildCashierSessionsApi, {.name = QStringLiteral("cashierSessionsApiProvider")}};
const Provider<std::shared_ptr<BusinessShiftsApi>> businessShiftsApiProvider{
    providers::buildBusinessShiftsApi, {.name = QStringLiteral("businessShiftsApiProvider")}};
const Provider<std::shared_ptr<PosTerminalsApi>> posTerminalsApiProvider{
    providers::buildPosTerminalsApi, {.name = QStringLiteral("posTerminalsApiProvider")}};
const Provider<std::shared_ptr<BranchSettingsApi>> branchSettingsApiProvider{
    providers::buildBranchSettingsApi, {.name = QStringLiteral("branchSettingsApiProvider")}};
const Provider<std::shared_ptr<WaitersApi>> waitersApiProvider{
    providers::buildWaitersApi, {.name = QStringLiteral("waitersApiProvider")}};
const FutureProvider<BranchPosSettings> branchPosSettingsProvider{
    providers::loadBranchPosSettings, {.name = QStringLiteral("branchPosSettingsProvider")}};

}  // namespace orvo
