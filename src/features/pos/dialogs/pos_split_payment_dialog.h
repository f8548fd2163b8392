#pragma once

// The split-payment dialog: the cashier types the cash tendered and the card part, sees what remains and
// the change, and completes. The classic look is a dialog on windows at least 768 wide and a bottom sheet
// below; the modern look is a dialog whose footer also offers to keep the sale open.
#include <QFrame>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>
#include <optional>

#include "core/utils/split_payment.h"
#include "features/pos/services/pos_checkout_dialogs.h"

class QLabel;
class QLineEdit;

namespace orvo {

// The view of both looks. `close` ends the dialog with a value (empty: nothing).
class PosSplitPaymentPanel : public QFrame {
  Q_OBJECT

public:
  PosSplitPaymentPanel(SplitPaymentPair pair, double total, bool modern, std::function<void(std::any)> close,
                       QWidget* parent = nullptr);

  QLineEdit* cashField() const { return cash_; }
  QLineEdit* cardField() const { return card_; }
  QString errorText() const;
  // Runs the complete button's check; closes with the payment when it passes.
  void complete();

private:
  void onAmountChanged();
  void showError(const QString& text);

  SplitPaymentPair pair_;
  double total_;
  bool modern_;
  std::function<void(std::any)> close_;
  QLineEdit* cash_;
  QLineEdit* card_;
  QWidget* remainingRow_;
  QLabel* remainingValue_;
  QWidget* changeRow_;
  QLabel* changeValue_;
  QFrame* errorBox_;
  QLabel* error_;
};

// The classic look (the modern one with `useModern`, whose "keep open" answers nothing); nothing when
// cancelled or closed.
QCoro::Task<std::optional<SplitPaymentResult>> showPosSplitPaymentDialog(const QWidget* context, SplitPaymentPair pair,
                                                                         double total, bool useModern = false);
// The modern look: the payment, keep the sale open, or nothing when dismissed.
QCoro::Task<std::optional<PosModernSplitPaymentAction>> showPosModernSplitPaymentDialog(const QWidget* context,
                                                                                        SplitPaymentPair pair,
                                                                                        double total);

}  // namespace orvo
