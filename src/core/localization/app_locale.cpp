#include "core/localization/app_locale.h"

#include <QHash>

#include <exception>

#include "core/providers/global_providers.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/l10n/translation_loader.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

constexpr auto kLocalePreference = "locale";

}  // namespace

bool isSupportedLanguage(const QString& code) {
  return code == TranslationLoader::kEnglish || code == TranslationLoader::kArabic;
}

QString canonicalLanguageCode(const QString& code) {
  // The deprecated codes that the standard maps to their current ones.
  static const QHash<QString, QString> replaced = {
      {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
      {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
      {QStringLiteral("mo"), QStringLiteral("ro")},
  };
  const QString trimmed = code.trimmed().toLower();
  return replaced.value(trimmed, trimmed);
}

void setLoaderLanguage(ProviderContainer& container, const QString& code) {
  TranslationLoader::instance().setLanguage(code);
  try {
    container.read(sharedPreferencesProvider)->setString(QLatin1String(kLocalePreference), code);
  } catch (...) {
    // A container without a preference store keeps the language for this run only.
  }
}

void syncLocaleFromSettings(ProviderContainer& container) {
  const QString code = canonicalLanguageCode(container.read(appSettingsProvider).languageCode);
  if (!isSupportedLanguage(code)) return;
  if (code == TranslationLoader::instance().language()) return;
  setLoaderLanguage(container, code);
}

QCoro::Task<void> applyAndPersistLocale(ProviderContainer& container, QString chosen) {
  const QString code = canonicalLanguageCode(chosen);
  if (!isSupportedLanguage(code)) co_return;
  // Stored first, shown then: screens rebuilt for the new language read the stored one back, and would
  // switch back to the earlier language (and rebuild again) if the save were still on its way.
  std::exception_ptr failure;
  const AppSettings settings = container.read(appSettingsProvider);
  if (settings.languageCode != code) {
    try {
      AppSettingsNotifier& notifier = container.notifier(appSettingsProvider);
      auto saving = notifier.save(settings.copyWith({.languageCode = code}));
      co_await std::move(saving);
    } catch (...) {
      failure = std::current_exception();  // shown all the same; the failure still reaches the caller
    }
  }
  if (TranslationLoader::instance().language() != code) setLoaderLanguage(container, code);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace orvo
