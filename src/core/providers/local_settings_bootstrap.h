#pragma once

// The settings bootstrap, once per run, the first time the start-up gate reaches it: the saved printers,
// the settings record (settings database first), the one-time layout re-choice, an Arabic language kept
// by the translation loader carried into the record, print jobs matched to printers and the receipt
// fonts (at most 6 seconds). Every step's failure is swallowed and the next step runs.
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

#include "platform/reactive/future_provider.h"

namespace orvo {

struct AppSettings;
class PreferenceStore;

struct LocalSettingsBootstrapOptions {
  // Loads the receipt fonts (ThermalReceiptFonts::warmUp when none).
  std::function<QCoro::Task<void>()> warmUpFonts;
  std::chrono::milliseconds warmUpLimit{6000};
};

inline constexpr auto kLayoutOnboardingVersionKey = "pos_layout_onboarding_version";
inline constexpr int kLayoutOnboardingVersion = 2;

// Whether the language the translation loader kept under "locale" is Arabic while `record` is in another
// language: the bootstrap then makes the record Arabic. Only Arabic is carried over.
bool carriesKeptArabicOver(const PreferenceStore& preferences, const AppSettings& record);

// The steps; answers true once they have run.
QCoro::Task<bool> runLocalSettingsBootstrap(Ref& ref, LocalSettingsBootstrapOptions options);

// Never invalidated: it runs once per run of the program.
extern const FutureProvider<bool> localSettingsBootstrapProvider;

}  // namespace orvo
