#pragma once

// The providers of the settings repositories. Each is built on its first read and kept for the rest of
// the run.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class AppSettingsRepository;
class SettingsKvRepository;

namespace providers {
std::shared_ptr<SettingsKvRepository> buildSettingsKvRepository(Ref& ref);
std::shared_ptr<AppSettingsRepository> buildAppSettingsRepository(Ref& ref);
}  // namespace providers

// The settings record's row in the process-wide settings database; watches sharedPreferencesProvider.
extern const Provider<std::shared_ptr<SettingsKvRepository>> settingsKvRepositoryProvider;

// Watches localDataSourceProvider and settingsKvRepositoryProvider.
extern const Provider<std::shared_ptr<AppSettingsRepository>> appSettingsRepositoryProvider;

}  // namespace orvo
