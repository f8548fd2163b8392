#pragma once

// The session dialogs the selling state opens: the passcode pad of this folder, and the split payment of
// whatever dialogs are given for it (the checkout dialogs in the program).
#include <memory>

#include "features/pos/services/pos_session_dialogs.h"

namespace orvo {

class PosSessionUiDialogs final : public PosSessionDialogs {
public:
  // `splitPayments` answers splitPayment; none: the split payment counts as cancelled.
  explicit PosSessionUiDialogs(std::shared_ptr<PosSessionDialogs> splitPayments = nullptr)
      : splitPayments_(std::move(splitPayments)) {}

  // The passcode pad over the view's window; false at once when the view is gone.
  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext> view, bool useModern,
                                   std::function<bool(const QString&)> verifier) override;
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                              SplitPaymentPair pair, double amountDue) override;

private:
  std::shared_ptr<PosSessionDialogs> splitPayments_;
};

}  // namespace orvo
