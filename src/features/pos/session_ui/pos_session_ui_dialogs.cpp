/*
 * Passes a passcode check or a split payment on to whatever can carry it out, and answers at once
 * with false or no result when there is no window or no delegate to ask.
 */
#include "features/pos/session_ui/pos_session_ui_dialogs.h"

#include "features/pos/session_ui/pos_passcode_entry_dialog.h"

namespace orvo {

QCoro::Task<bool> PosSessionUiDialogs::verifyPasscode(std::shared_ptr<PosViewContext> view, bool useModern,
                                                      std::function<bool(const QString&)> verifier) {
  if (!view->isMounted() || !view->widget()) co_return false;
  // The task sits in a local, so it lives in this coroutine's frame for as long as the wait lasts.
  auto asking = showPosPasscodeVerifyDialog(view->widget(), useModern, std::move(verifier));
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<SplitPaymentResult>> PosSessionUiDialogs::splitPayment(std::shared_ptr<PosViewContext> view,
                                                                                 SplitPaymentPair pair,
                                                                                 double amountDue) {
  if (!splitPayments_) co_return std::nullopt;
  auto paying = splitPayments_->splitPayment(std::move(view), std::move(pair), amountDue);
  co_return co_await std::move(paying);
}

}  // namespace orvo
