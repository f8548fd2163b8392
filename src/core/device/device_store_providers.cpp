/*
 * Wires the device stores into the provider graph: each builder takes the shared preference store
 * from sharedPreferencesProvider and hands it to a new store object. It also registers a sign-out
 * step that reaches the operational store through its provider and drops the cached shifts,
 * leaving that store's terminal and session records alone.
 */
#include "core/device/device_store_providers.h"

#include "core/config/deployment_config.h"
#include "core/device/draft_waiter_store.h"
#include "core/device/pos_operational_storage.h"
#include "core/device/pos_passcode_storage.h"
#include "core/device/primary_order_type_storage.h"
#include "core/providers/global_providers.h"
#include "core/providers/sign_out_cleaners.h"

namespace orvo {
namespace {

// A sign-out forgets the business shifts of every company and branch.
const SignOutCleanerRegistration kBusinessShiftCacheCleaner{
    QStringLiteral("businessShiftCache"), sign_out_order::kBusinessShiftCache, [](Ref ref) -> QCoro::Task<> {
      // The registration is constructed before the provider defined further down. That order works
      // because the provider is touched only when the cleaner runs, which must be after static
      // initialisation. A refused removal throws out of this step.
      ref.read(posOperationalStorageProvider)->clearBusinessShiftCaches();
      co_return;
    }};

}  // namespace
}  // namespace orvo

namespace orvo::providers {

std::shared_ptr<PosOperationalStorage> buildPosOperationalStorage(Ref& ref) {
  return std::make_shared<PosOperationalStorage>(ref.watch(sharedPreferencesProvider));
}

std::shared_ptr<PrimaryOrderTypeStorage> buildPrimaryOrderTypeStorage(Ref& ref) {
  return std::make_shared<PrimaryOrderTypeStorage>(ref.watch(sharedPreferencesProvider));
}

std::shared_ptr<PosPasscodeStorage> buildPosPasscodeStorage(Ref& ref) {
  // The salt is read when the store is built, and the store receives it just that once.
  return std::make_shared<PosPasscodeStorage>(ref.watch(sharedPreferencesProvider),
                                              DeploymentConfig::current().passcodeSalt);
}

std::shared_ptr<DraftWaiterStore> buildDraftWaiterStore(Ref& ref) {
  return std::make_shared<DraftWaiterStore>(ref.watch(sharedPreferencesProvider));
}

}  // namespace orvo::providers

namespace orvo {

// The extern declarations in the header give these const objects external linkage; without them
// each would be private to this source file.
const Provider<std::shared_ptr<PosOperationalStorage>> posOperationalStorageProvider{
    providers::buildPosOperationalStorage, {.name = QStringLiteral("posOperationalStorageProvider")}};
const Provider<std::shared_ptr<PrimaryOrderTypeStorage>> primaryOrderTypeStorageProvider{
    providers::buildPrimaryOrderTypeStorage, {.name = QStringLiteral("primaryOrderTypeStorageProvider")}};
const Provider<std::shared_ptr<PosPasscodeStorage>> posPasscodeStorageProvider{
    providers::buildPosPasscodeStorage, {.name = QStringLiteral("posPasscodeStorageProvider")}};
const Provider<std::shared_ptr<DraftWaiterStore>> draftWaiterStoreProvider{
    providers::buildDraftWaiterStore, {.name = QStringLiteral("draftWaiterStoreProvider")}};

}  // namespace orvo
