/*
 * Decides whether a sensitive action may go on by asking in turn the device's passcode lock, the
 * action's switch in the settings and, last, the cashier. The two switch statements map an action
 * to its settings key and to its settings value, so a new action needs a case in both.
 */
#include "features/pos/services/pos_passcode_guard.h"

#include "core/device/device_store_providers.h"
#include "core/device/pos_passcode_storage.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "core/settings/models/app_settings.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

QString passcodeSettingKey(PosPasscodeAction action) {
  // There is no default case, so the compiler can warn when an enumerator is left out.
  switch (action) {
    case PosPasscodeAction::releaseTable:
      return QStringLiteral("passcodeRequireReleaseTable");
    case PosPasscodeAction::releaseOpenInvoice:
      return QStringLiteral("passcodeRequireReleaseOpenInvoice");
    case PosPasscodeAction::openSession:
      return QStringLiteral("passcodeRequireOpenSession");
    case PosPasscodeAction::closeSession:
      return QStringLiteral("passcodeRequireCloseSession");
    case PosPasscodeAction::returnRefundInvoice:
      return QStringLiteral("passcodeRequireReturnRefundInvoice");
    case PosPasscodeAction::viewCashierSession:
      return QStringLiteral("passcodeRequireViewCashierSession");
    case PosPasscodeAction::cashInOut:
      return QStringLiteral("passcodeRequireCashInOut");
  }
  return QString();
}

bool passcodeRequiredFor(const AppSettings& settings, PosPasscodeAction action) {
  switch (action) {
    case PosPasscodeAction::releaseTable:
      return settings.passcodeRequireReleaseTable;
    case PosPasscodeAction::releaseOpenInvoice:
      return settings.passcodeRequireReleaseOpenInvoice;
    case PosPasscodeAction::openSession:
      return settings.passcodeRequireOpenSession;
    case PosPasscodeAction::closeSession:
      return settings.passcodeRequireCloseSession;
    case PosPasscodeAction::returnRefundInvoice:
      return settings.passcodeRequireReturnRefundInvoice;
    case PosPasscodeAction::viewCashierSession:
      return settings.passcodeRequireViewCashierSession;
    case PosPasscodeAction::cashInOut:
      return settings.passcodeRequireCashInOut;
  }
  return false;
}

QCoro::Task<bool> verifyPosPasscodeForAction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                             PosPasscodeAction action, bool useModern) {
  const std::shared_ptr<PosPasscodeStorage> passcode = container.read(posPasscodeStorageProvider);
  // With the lock off the action passes whatever its switch says, and the settings are not read.
  if (!passcode->isEnabled()) co_return true;
  if (!passcodeRequiredFor(container.read(appSettingsProvider), action)) co_return true;
  const std::shared_ptr<PosSessionDialogs> dialogs = container.read(posSessionDialogsProvider);
  // The pad gets only a function that checks a code, not the stored passcode. The function holds
  // the storage by shared pointer, which keeps it alive while the pad is open.
  std::function<bool(const QString&)> verifier = [passcode](const QString& code) { return passcode->verify(code); };
  // The container is not used after this wait; the pad's answer is passed on as it is.
  co_return co_await dialogs->verifyPasscode(std::move(view), useModern, std::move(verifier));
}

}  // namespace orvo
