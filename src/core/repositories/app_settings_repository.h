#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "core/settings/models/app_settings.h"

namespace orvo {

class LocalDataSource;
class SettingsKvRepository;

// Loads and saves the settings record: the preference "app_settings_v1" (primary) and its row in the
// settings database. Every load and save also makes the record's API environment the current one.
//
// A preference that cannot be read as a settings record (not JSON, or a member of the wrong type) never
// stops the program: its text is moved aside to "app_settings_v1_unreadable" and the built-in record is
// used, until the next save writes a good one.
class AppSettingsRepository {
public:
  static constexpr auto kPreferenceKey = "app_settings_v1";
  static constexpr auto kUnreadableKey = "app_settings_v1_unreadable";

  AppSettingsRepository(std::shared_ptr<LocalDataSource> local, std::shared_ptr<SettingsKvRepository> settingsKv);

  // From the preference, or the built-in record (no layout chosen yet) when nothing readable is stored.
  AppSettings load();
  // From the settings database row first; when the row gives nothing readable, load().
  QCoro::Task<AppSettings> loadAsync();
  // Writes the preference (throws PreferenceWriteError when it cannot), then the database row. Answers
  // whether the row was written too; when it was not, the preference alone holds the new record and the
  // row is not read again until it is rewritten.
  QCoro::Task<bool> save(AppSettings settings);

private:
  std::shared_ptr<LocalDataSource> local_;
  std::shared_ptr<SettingsKvRepository> settingsKv_;
};

}  // namespace orvo
