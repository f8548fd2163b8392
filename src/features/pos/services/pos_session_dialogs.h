#pragma once

// The dialogs the selling state opens around cashier sessions: the passcode pad that guards sensitive
// actions and the split-payment dialog that settles an open invoice. The selling screens provide them
// through posSessionDialogsProvider.
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/utils/json.h"
#include "core/utils/split_payment.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

// The split-payment dialog's answer: the payment method to record, the split rows ({"payment_method",
// "amount"} maps; none for one method) and the cash tendered.
struct SplitPaymentResult {
  QString paymentMethod;
  std::optional<Json> splitRows;
  std::optional<double> tenderedCash;

  bool operator==(const SplitPaymentResult&) const = default;
};

class PosSessionDialogs {
public:
  virtual ~PosSessionDialogs() = default;

  // The four-digit passcode pad (its barrier does not dismiss it): true only when a code was entered that
  // `verifier` accepted; false when the cashier closed the pad.
  virtual QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext> view, bool useModern,
                                           std::function<bool(const QString&)> verifier) = 0;
  // The split-payment dialog for the pair of methods and the amount due; none when cancelled.
  virtual QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                                      SplitPaymentPair pair, double amountDue) = 0;
};

// Stands in until the session dialogs exist: the passcode pad counts as closed (the guarded action does
// not happen) and the split payment as cancelled; each says so in the log.
class PendingSessionDialogs final : public PosSessionDialogs {
public:
  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext> view, bool useModern,
                                   std::function<bool(const QString&)> verifier) override;
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                              SplitPaymentPair pair, double amountDue) override;
};

extern const Provider<std::shared_ptr<PosSessionDialogs>> posSessionDialogsProvider;

}  // namespace orvo
