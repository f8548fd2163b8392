#pragma once

// The dialogs the selling screens open around the cart and the payment: the discount keypad, the
// modern payment-method grid, the split payment in either look and the yes-or-no question asked before
// a destructive step. The screens reach them through posCheckoutDialogsProvider, so that the selling
// logic and its tests can stand in for them; the application puts the real dialogs in place.
//
// Each call shows its dialog over the window of the view and completes when the dialog has closed. A view
// that is gone (or has no window to show on) answers as if the cashier had dismissed the dialog.
#include <QColor>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/models/cart_line.h"
#include "core/models/pos_payment_method.h"
#include "core/utils/split_payment.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

// What the discount keypad is opened with. The keypad changes nothing itself: it hands the clamped
// value to one of the three actions and closes (a value of 0 removes that discount).
struct PosDiscountDialogRequest {
  QList<CartLine> lines;
  std::optional<QString> selectedLineId;
  std::optional<double> cartDiscountPercent;
  std::optional<double> cartDiscountAmount;
  std::optional<double> lineDiscountPercent;  // the selected line's; none without a selected line
  std::optional<double> lineDiscountAmount;
  std::function<void(bool isPercent, double value)> onApplyCart;
  std::function<void(const QString& lineId, bool isPercent, double value)> onApplyLine;
  std::function<void()> onClearAll;
  bool useModern = false;
};

// The answer of the modern payment-method grid.
struct PosPayWithMethodAction {
  QString methodKey;  // the chosen method's key exactly as the method holds it

  bool operator==(const PosPayWithMethodAction&) const = default;
};
struct PosOpenSaleAction {  // keep the sale open (unpaid)
  bool operator==(const PosOpenSaleAction&) const = default;
};
struct PosSplitSaleAction {  // split the payment between cash and card
  bool operator==(const PosSplitSaleAction&) const = default;
};
using PosPaymentModalAction = std::variant<PosPayWithMethodAction, PosOpenSaleAction, PosSplitSaleAction>;

// The answer of the modern split dialog: the split, or keep the sale open.
struct PosModernSplitCompleteAction {
  SplitPaymentResult result;

  bool operator==(const PosModernSplitCompleteAction&) const = default;
};
struct PosModernSplitOpenAction {
  bool operator==(const PosModernSplitOpenAction&) const = default;
};
using PosModernSplitPaymentAction = std::variant<PosModernSplitCompleteAction, PosModernSplitOpenAction>;

// The colours of a confirming button the system gives: green to go ahead, red for a destructive step
// (the modern look also takes its own red), blue to acknowledge.
inline const QColor kPosConfirmGreen{0x5C, 0xB8, 0x5C};
inline const QColor kPosConfirmRed{0xD9, 0x53, 0x4F};
inline const QColor kPosConfirmModernRed{0xDC, 0x26, 0x26};
inline const QColor kPosConfirmBlue{0x33, 0x7A, 0xB7};

struct PosConfirmRequest {
  QString title;
  QString message;
  QString confirmLabel;
  QColor confirmColor = kPosConfirmRed;
  bool modern = false;
};

class PosCheckoutDialogs {
public:
  virtual ~PosCheckoutDialogs() = default;

  // The discount keypad for the cart or the selected line; completes when it closes.
  virtual QCoro::Task<void> showDiscount(std::shared_ptr<PosViewContext> view, PosDiscountDialogRequest request) = 0;
  // The modern payment-method grid: a method, keep open, or split (offered only with `canSplit`);
  // none when dismissed.
  virtual QCoro::Task<std::optional<PosPaymentModalAction>> choosePaymentMethod(
      std::shared_ptr<PosViewContext> view, std::vector<PosPaymentMethod> methods, double total, bool canSplit) = 0;
  // The split payment in either look (the modern look's "keep open" answers none here); none when
  // cancelled.
  virtual QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                                      SplitPaymentPair pair, double total,
                                                                      bool useModern) = 0;
  // The modern split dialog with its "keep open" choice; none when dismissed.
  virtual QCoro::Task<std::optional<PosModernSplitPaymentAction>> modernSplitPayment(
      std::shared_ptr<PosViewContext> view, SplitPaymentPair pair, double total) = 0;
  // True only when the cashier confirmed; cancel, the close control and a tap outside answer false.
  virtual QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext> view, PosConfirmRequest request) = 0;
};

// Stands in until the real dialogs are provided: every dialog counts as dismissed (nothing applied,
// no payment, not confirmed), and says so in the log.
class PendingCheckoutDialogs final : public PosCheckoutDialogs {
public:
  QCoro::Task<void> showDiscount(std::shared_ptr<PosViewContext> view, PosDiscountDialogRequest request) override;
  QCoro::Task<std::optional<PosPaymentModalAction>> choosePaymentMethod(std::shared_ptr<PosViewContext> view,
                                                                        std::vector<PosPaymentMethod> methods,
                                                                        double total, bool canSplit) override;
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                              SplitPaymentPair pair, double total,
                                                              bool useModern) override;
  QCoro::Task<std::optional<PosModernSplitPaymentAction>> modernSplitPayment(std::shared_ptr<PosViewContext> view,
                                                                             SplitPaymentPair pair,
                                                                             double total) override;
  QCoro::Task<bool> confirm(std::shared_ptr<PosViewContext> view, PosConfirmRequest request) override;
};

extern const Provider<std::shared_ptr<PosCheckoutDialogs>> posCheckoutDialogsProvider;

}  // namespace orvo
