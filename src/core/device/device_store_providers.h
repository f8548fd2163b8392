#pragma once

// The device stores, each over the preference store (they watch sharedPreferencesProvider). Built on
// their first read and kept for the rest of the run.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class DraftWaiterStore;
class PosOperationalStorage;
class PosPasscodeStorage;
class PrimaryOrderTypeStorage;

namespace providers {
std::shared_ptr<PosOperationalStorage> buildPosOperationalStorage(Ref& ref);
std::shared_ptr<PrimaryOrderTypeStorage> buildPrimaryOrderTypeStorage(Ref& ref);
std::shared_ptr<PosPasscodeStorage> buildPosPasscodeStorage(Ref& ref);
std::shared_ptr<DraftWaiterStore> buildDraftWaiterStore(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<PosOperationalStorage>> posOperationalStorageProvider;

extern const Provider<std::shared_ptr<PrimaryOrderTypeStorage>> primaryOrderTypeStorageProvider;

// With the deployment's passcode salt.
extern const Provider<std::shared_ptr<PosPasscodeStorage>> posPasscodeStorageProvider;

extern const Provider<std::shared_ptr<DraftWaiterStore>> draftWaiterStoreProvider;

}  // namespace orvo
