/*
 * Wires the two settings repositories, one on top of the other: the row repository is built over
 * the preferences and the database, and the record's repository over the local data source and
 * that row repository. A change of the preferences rebuilds the first and, through its watch, the
 * second.
 */
#include "core/providers/repository_providers.h"

#include "core/database/pos_settings_database.h"
#include "core/providers/app_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/repositories/settings_kv_repository.h"

namespace orvo::providers {

std::shared_ptr<SettingsKvRepository> buildSettingsKvRepository(Ref& ref) {
  // The database is not a watched dependency, so a rebuilt repository works over the same
  // instance.
  return std::make_shared<SettingsKvRepository>(ref.watch(sharedPreferencesProvider), PosSettingsDatabase::instance());
}

std::shared_ptr<AppSettingsRepository> buildAppSettingsRepository(Ref& ref) {
  return std::make_shared<AppSettingsRepository>(ref.watch(localDataSourceProvider),
                                                 ref.watch(settingsKvRepositoryProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<SettingsKvRepository>> settingsKvRepositoryProvider{
    providers::buildSettingsKvRepository, {.name = QStringLiteral("settingsKvRepositoryProvider")}};
const Provider<std::shared_ptr<AppSettingsRepository>> appSettingsRepositoryProvider{
    providers::buildAppSettingsRepository, {.name = QStringLiteral("appSettingsRepositoryProvider")}};

}  // namespace orvo
