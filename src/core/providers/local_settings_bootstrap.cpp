/*
 * Prepares settings, printers and fonts at start-up as a chain of steps that each catch their own
 * failures. One settings record runs through the chain: it is loaded, may be changed by the layout
 * and language steps, is published to the settings notifier and then supplies the print jobs.
 * Providers are read, not watched, so publishing the settings does not start the bootstrap again.
 */
#include "core/providers/local_settings_bootstrap.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <memory>
#include <optional>

#include "core/printing/printer_facade.h"
#include "core/providers/printing_providers.h"
#include "core/printing/thermal_receipt_fonts.h"
#include "core/providers/global_providers.h"
#include "core/providers/repository_providers.h"
#include "core/repositories/app_settings_repository.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/async/with_timeout.h"
#include "platform/prefs/preference_store.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcBootstrap, "orvo.bootstrap")

void skipped(const char* step) { qCInfo(lcBootstrap) << "[POS bootstrap] step skipped:" << step; }

// The language part of a stored locale ("ar_SA", "ar-EG" → "ar").
QString languagePart(const QString& locale) {
  // "AR-eg" is cut at index 2 and lowered to "ar"; without a separator the whole string is used.
  const qsizetype cut = locale.indexOf(QRegularExpression(QStringLiteral("[_-]")));
  return (cut < 0 ? locale : locale.left(cut)).trimmed().toLower();
}

}  // namespace

// A missing locale answers false. The record's code is compared whole, so "ar_EG" kept beside a
// record of "en" answers true, and beside "ar" false.
bool carriesKeptArabicOver(const PreferenceStore& preferences, const AppSettings& record) {
  const std::optional<QString> locale = preferences.getString(QStringLiteral("locale"));
  return locale && languagePart(*locale) == QLatin1String("ar") && record.languageCode != QLatin1String("ar");
}

QCoro::Task<bool> runLocalSettingsBootstrap(Ref& ref, LocalSettingsBootstrapOptions options) {
  // 1. The saved printers.
  try {
    const std::shared_ptr<PrinterFacade> printers = ref.read(printerFacadeProvider);
    auto loading = printers->ensureLoaded();
    co_await std::move(loading);
  } catch (...) {
    skipped("printers");
  }

  // 2. The settings record, from the settings database first.
  std::shared_ptr<AppSettingsRepository> repository;
  std::optional<AppSettings> record;
  try {
    repository = ref.read(appSettingsRepositoryProvider);
    auto loading = repository->loadAsync();
    record = co_await std::move(loading);
  } catch (...) {
    try {
      // The repository is null when reading its provider was what failed; then this load is passed
      // over and the record stays empty.
      if (repository) record = repository->load();
    } catch (...) {
      skipped("settings record");
    }
  }
  // Last resorts: the notifier's current state, then the built-in settings. After this the record
  // holds a value, which the later steps rely on when they dereference it.
  if (!record) {
    try {
      record = ref.read(appSettingsProvider);
    } catch (...) {
      record = AppSettings::builtIn();
    }
  }

  std::shared_ptr<PreferenceStore> prefs;
  try {
    prefs = ref.read(sharedPreferencesProvider);
  } catch (...) {
    skipped("preferences");
  }

  // 3. The layout is asked for once more on installations that chose one before the choice screen
  // changed.
  try {
    if (prefs) {
      // An absent key counts as version 1, below 2, so new installations also get the version
      // written; with no layout chosen yet, nothing else changes for them.
      const qint64 version = prefs->getInt(QLatin1String(kLayoutOnboardingVersionKey)).value_or(1);
      if (version < kLayoutOnboardingVersion) {
        prefs->setInt(QLatin1String(kLayoutOnboardingVersionKey), kLayoutOnboardingVersion);
        if (record->layoutSelected) {
          record = record->copyWith({.layoutSelected = false});
          if (repository) {
            auto saving = repository->save(*record);
            co_await std::move(saving);
          }
        }
      }
    }
  } catch (...) {
    skipped("layout re-choice");
  }

  // 4. Published as it is, without saving again.
  try {
    // Comes after the layout step so that listeners see the cleared choice, even if saving it
    // failed.
    ref.notifier(appSettingsProvider).setState(*record);
  } catch (...) {
    skipped("publish settings");
  }

  // 5. Arabic kept by the translation loader is carried into the record; nothing else is.
  try {
    if (prefs && carriesKeptArabicOver(*prefs, *record)) {
      record = record->copyWith({.languageCode = QStringLiteral("ar")});
      // Caught separately, so a failed save still lets Arabic be published for this run.
      try {
        if (repository) {
          auto saving = repository->save(*record);
          co_await std::move(saving);
        }
      } catch (...) {
        skipped("save language");
      }
      ref.notifier(appSettingsProvider).setState(*record);
    }
  } catch (...) {
    skipped("language");
  }

  // 6. Print jobs matched to the saved printers.
  try {
    const std::shared_ptr<PrinterFacade> printers = ref.read(printerFacadeProvider);
    auto syncing = printers->syncJobsToDevices(record->printJobs);
    co_await std::move(syncing);
  } catch (...) {
    skipped("print jobs");
  }

  // 7. The receipt fonts, for at most the limit.
  try {
    // The limit keeps slow font loading from holding up the start.
    auto warming = options.warmUpFonts ? options.warmUpFonts() : ThermalReceiptFonts::warmUp();
    auto limited = withTimeout(std::move(warming), options.warmUpLimit, QStringLiteral("receipt fonts"));
    co_await std::move(limited);
  } catch (...) {
    skipped("receipt fonts");
  }
  co_return true;
}

const FutureProvider<bool> localSettingsBootstrapProvider{
    [](Ref& ref) { return runLocalSettingsBootstrap(ref, {}); },
    {.name = QStringLiteral("localSettingsBootstrapProvider")}};

}  // namespace orvo
