#pragma once

#include <qcoro/qcorotask.h>

#include "core/settings/models/app_settings.h"
#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

// The settings record for the whole program. Built once from the preference (AppSettingsRepository::load,
// read once, not watched) and changed by save and reset, or by setState where a screen or the start-up
// bootstrap puts in a record it loaded.
class AppSettingsNotifier : public Notifier<AppSettings> {
public:
  AppSettings build(Ref& ref) override;

  // Stores the record (a failure to write the preference ends the save with that failure and changes
  // nothing else), lets the printer facade register the print queues the jobs name (failures ignored),
  // publishes the record, and when the API environment changed signs the user out of the old one: the
  // session is cleared, the API client and the sign-in state are rebuilt. Answers whether the settings
  // database holds the record too (false: only the preference does).
  QCoro::Task<bool> save(AppSettings settings);

  // Drops unsaved edits: the state becomes the stored record (AppSettingsRepository::loadAsync).
  QCoro::Task<void> reset();
};

extern const NotifierProvider<AppSettingsNotifier> appSettingsProvider;

}  // namespace orvo
