#pragma once

// The one gate of the sensitive actions: when the device's passcode lock is on and the settings record
// asks for the passcode before an action, the passcode pad must be answered with the right code.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;
struct AppSettings;

enum class PosPasscodeAction {
  releaseTable,
  releaseOpenInvoice,
  openSession,
  closeSession,
  returnRefundInvoice,
  viewCashierSession,
  cashInOut,
};

// The settings record's key of the switch that guards the action ("passcodeRequireReleaseTable", ...).
QString passcodeSettingKey(PosPasscodeAction action);
// That switch in the record.
bool passcodeRequiredFor(const AppSettings& settings, PosPasscodeAction action);

// True when the action may go on: at once when the lock is off or the action's switch is off; otherwise
// what the passcode pad answers (true only for a code the stored passcode accepts).
QCoro::Task<bool> verifyPosPasscodeForAction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                             PosPasscodeAction action, bool useModern = false);

}  // namespace orvo
