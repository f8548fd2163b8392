/*
 * Works out the waiter label and the usable button bar actions from the settings, without keeping
 * state of its own.
 */
#include "features/pos/screens/pos_toolbar_inputs.h"

#include "core/localization/labels.h"
#include "core/settings/models/print_job_setting.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

QString posWaiterLabel(const AppSettings& settings, const std::optional<PosWaiter>& waiter) {
  // The language is read on each call, so the label follows a language switch when it is next
  // built.
  if (waiter) return waiter->labelForLocale(TranslationLoader::instance().language());
  return waiterRoleTitle(settings.waiterTitle);
}

bool anyReceiptJobOpensDrawer(const AppSettings& settings) {
  for (const PrintJobSetting& job : settings.printJobs) {
    if (job.id == QLatin1String(PrintJobSetting::kReceipt) && job.config.openCashDrawer) return true;
  }
  return false;
}

QSet<QString> posEnabledToolbarActions(const AppSettings& settings, bool maySell) {
  // Starts from the configured actions and takes away, so nothing unconfigured appears. With all
  // three configured, both print jobs on and maySell false, the two reprints remain.
  QSet<QString> actions(settings.buttonBarActions.begin(), settings.buttonBarActions.end());
  if (!isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kReceipt))) {
    actions.remove(QStringLiteral("last_order"));
  }
  if (!isPrintJobEnabled(settings.printJobs, QLatin1String(PrintJobSetting::kKitchenTicket))) {
    actions.remove(QStringLiteral("last_kot"));
  }
  if (!anyReceiptJobOpensDrawer(settings) || !maySell) actions.remove(QStringLiteral("cash_drawer"));
  return actions;
}

}  // namespace orvo
