/*
 * Builds provider containers over storage that outlives them. The preferences, database and
 * secrets belong to this object, so a second start() acts like a program restart that finds what
 * the previous run saved. References from start() or container() hold until the next start() or
 * stop(), and container() needs a started container, since it dereferences the owning pointer.
 */
#pragma once

// A provider container as the program builds it at start, over a temporary preference file (whose
// writes can be made to fail), a temporary settings database (the saved printers' too) and in-memory
// secrets.
#include <memory>
#include <vector>

#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/preference_fixtures.h"
#include "core/repositories/settings_database_fixture.h"
#include "core/repositories/settings_kv_repository.h"
#include "core/settings/printers/printer_settings_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo::test {

class ShellContainer {
public:
  ProviderContainer& start(std::vector<ProviderOverride> extra = {}) {
    // The old container goes first, so two never live over the same storage at once.
    container_.reset();
    // Made anew on each start, so nothing a previous repository held in memory carries over.
    auto kv = std::make_shared<SettingsKvRepository>(prefs_.store(), db_.database());
    std::vector<ProviderOverride> overrides{
        sharedPreferencesProvider.overrideWithValue(prefs_.store()),
        secretStoreProvider.overrideWithValue(secrets_),
        settingsKvRepositoryProvider.overrideWithValue(kv),
        printerSettingsStoreProvider.overrideWithValue(
            std::make_shared<PrinterSettingsStore>(prefs_.store(), db_.database())),
    };
    for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    return *container_;
  }

  ProviderContainer& container() { return *container_; }
  const std::shared_ptr<PreferenceStore>& prefs() const { return prefs_.store(); }
  SwitchablePreferences& switchablePrefs() { return prefs_; }
  SettingsDatabaseFixture& database() { return db_; }
  void stop() { container_.reset(); }

private:
  SwitchablePreferences prefs_;
  SettingsDatabaseFixture db_;
  std::shared_ptr<InMemorySecretStore> secrets_ = std::make_shared<InMemorySecretStore>();
  // Declared last and therefore destroyed first, while the stores its overrides were given still
  // exist.
  std::unique_ptr<ProviderContainer> container_;
};

}  // namespace orvo::test
