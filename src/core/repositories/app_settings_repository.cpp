/*
 * Keeps the settings record in a preference and a database row, and the current API environment in
 * step with it. A load from the row falls back to the preference, and that to the built-in record;
 * each of these exits applies its environment before it returns. A save goes the other way,
 * preference first and row second.
 */
#include "core/repositories/app_settings_repository.h"

#include <QLoggingCategory>

#include <exception>

#include "core/config/api_config.h"
#include "core/repositories/local_data_source.h"
#include "core/repositories/settings_kv_repository.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "orvo.settings")

QString preferenceKey() { return QString::fromLatin1(AppSettingsRepository::kPreferenceKey); }

}  // namespace

AppSettingsRepository::AppSettingsRepository(std::shared_ptr<LocalDataSource> local,
                                             std::shared_ptr<SettingsKvRepository> settingsKv)
    : local_(std::move(local)), settingsKv_(std::move(settingsKv)) {}

AppSettings AppSettingsRepository::load() {
  try {
    // A missing preference is not a failure: it skips this block and ends in the built-in record
    // with nothing moved aside.
    if (const std::optional<Json> document = local_->readJson(preferenceKey())) {
      AppSettings settings = AppSettings::fromJson(*document);
      ApiConfig::applyEnvironment(settings.apiEnvironment);
      return settings;
    }
  } catch (const std::exception& e) {
    qCWarning(lcSettings) << "stored settings unreadable, using the built-in settings:" << e.what();
    const std::shared_ptr<PreferenceStore>& preferences = local_->preferences();
    const QString text = preferences->getString(preferenceKey()).value_or(QString());
    // The copy is written before the original is removed, and the || stops at a failed write, so
    // the text is not removed unless it was stored under the other key.
    if (!preferences->setString(QString::fromLatin1(kUnreadableKey), text) || !preferences->remove(preferenceKey())) {
      qCWarning(lcSettings) << "could not move the unreadable settings aside";
    }
  }
  ApiConfig::applyEnvironment(ApiConfig::defaultEnvironmentId());
  return AppSettings::builtIn();
}

QCoro::Task<AppSettings> AppSettingsRepository::loadAsync() {
  // The preference is read after the row through a copy: the repository may be released meanwhile.
  AppSettingsRepository self = *this;
  try {
    if (const std::optional<Json> document = co_await self.settingsKv_->readJson()) {
      AppSettings settings = AppSettings::fromJson(*document);
      ApiConfig::applyEnvironment(settings.apiEnvironment);
      co_return settings;
    }
  } catch (const std::exception& e) {
    qCWarning(lcSettings) << "settings database copy unreadable, using the preference:" << e.what();
  }
  // Reached both when the row is missing and when it is unreadable; load applies the environment
  // itself.
  co_return self.load();
}

QCoro::Task<bool> AppSettingsRepository::save(AppSettings settings) {
  // The environment switches before anything is written, so it stays switched even when the write
  // below throws.
  ApiConfig::applyEnvironment(settings.apiEnvironment);
  const Json document = settings.toJson();
  // A throw here ends the save before the row is touched, so the row does not get a record that
  // the preference could not take.
  local_->writeJson(preferenceKey(), document);
  co_return co_await settingsKv_->writeJson(document);
}

}  // namespace orvo
