#pragma once

// The discount keypad: a discount on the whole cart or on the selected line, as a percent or an amount,
// typed on its keys or the keyboard. It changes nothing itself: it hands the clamped value to the
// caller's actions (a value of 0 removes that discount) and closes; "esc" and a tap outside close it
// without calling anything.
#include <QFrame>

#include <qcoro/qcorotask.h>

#include <functional>

#include "features/pos/dialogs/pos_discount_keypad.h"
#include "features/pos/services/pos_checkout_dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class PosDiscountDialog : public QFrame {
  Q_OBJECT

public:
  // `close` ends the dialog.
  PosDiscountDialog(PosDiscountDialogRequest request, std::function<void()> close, QWidget* parent = nullptr);

  // Shows the keypad over the window of `context` and completes when it has closed.
  static QCoro::Task<void> show(const QWidget* context, PosDiscountDialogRequest request);

  const PosDiscountKeypad& keypad() const { return keypad_; }
  QLineEdit* valueField() const { return field_; }
  // Presses a key: "0" to "9", ".", "-", "back", "esc" or "enter".
  void press(const QString& key);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void refresh();
  void apply();
  void switchTab(DiscountTab tab);
  void switchMode(DiscountInputMode mode);

  PosDiscountDialogRequest request_;
  std::function<void()> close_;
  PosDiscountKeypad keypad_;
  QPushButton* cartTab_;
  QPushButton* itemTab_;
  QLabel* title_;
  QLabel* itemName_;
  QPushButton* percentToggle_;
  QPushButton* amountToggle_;
  QLineEdit* field_;
  QLabel* suffix_;
};

}  // namespace orvo
