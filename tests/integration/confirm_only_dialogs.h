/*
 * Forwards the discount, payment method and split payment dialogs to one PendingCheckoutDialogs
 * member, so a test double built on this class has just `confirm` left to write. The overrides are
 * no coroutines themselves: they move their arguments on and hand back the member's task as it is.
 * What a caller gets from them is therefore exactly what that member answers.
 */
#pragma once

// Checkout dialogs for tests where only the confirmation matters: every other dialog counts as dismissed,
// as the program's stand-in answers it. A test derives and answers `confirm`.
#include "features/pos/services/pos_checkout_dialogs.h"

namespace orvo::test {

class ConfirmOnlyDialogs : public PosCheckoutDialogs {
public:
  QCoro::Task<void> showDiscount(std::shared_ptr<PosViewContext> view, PosDiscountDialogRequest request) override {
    return pending_.showDiscount(std::move(view), std::move(request));
  }
  QCoro::Task<std::optional<PosPaymentModalAction>> choosePaymentMethod(std::shared_ptr<PosViewContext> view,
                                                                        std::vector<PosPaymentMethod> methods,
                                                                        double total, bool canSplit) override {
    return pending_.choosePaymentMethod(std::move(view), std::move(methods), total, canSplit);
  }
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                              SplitPaymentPair pair, double total,
                                                              bool useModern) override {
    return pending_.splitPayment(std::move(view), std::move(pair), total, useModern);
  }
  QCoro::Task<std::optional<PosModernSplitPaymentAction>> modernSplitPayment(std::shared_ptr<PosViewContext> view,
                                                                             SplitPaymentPair pair,
                                                                             double total) override {
    return pending_.modernSplitPayment(std::move(view), std::move(pair), total);
  }

private:
  PendingCheckoutDialogs pending_;
};

}  // namespace orvo::test
