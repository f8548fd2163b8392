#pragma once

// PosMobileCheckoutSheet: the payment step of the phone and filling-station layouts, a bottom sheet. It
// shows the order, takes a cart discount (a fixed amount; normal mode), offers each payment method of
// the branch, keep-open and split, links a customer, and answers a MobileCheckoutRequest: it closes
// first and then calls its caller's confirm action, which completes the sale. A cash-like method is sent
// as paid in full; no tendered amount is asked for.
//
// The discount field shows fixed amounts only, so it reaches the cart only once the cashier changed it:
// a percent discount set in another layout stays as it is when the field was left alone.
//
// Fuel mode (`gasStationMode`) hides the discount field and holds the fuel sale's customer phone block
// instead of the link-customer row: a typed phone makes a "Cash Customer" guest the sale's customer,
// emptying it drops that guest (a registered customer stays), and its full-customer button opens the
// customer sheet. Split payment works as in normal mode.
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/utils/split_payment.h"
#include "features/pos/phone/pos_mobile_rules.h"
#include "features/pos/services/pos_next_turn.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace orvo {

class LookIcon;

class Consumer;
class GasStationCustomerPhoneSection;
class PosBlurredDialogShell;
class PosMobileSurface;
class PosTileButton;
class ProviderContainer;
class TappableFrame;

class PosMobileCheckoutSheet : public QWidget {
  Q_OBJECT

public:
  using ConfirmAction = std::function<void(const MobileCheckoutRequest&)>;

  PosMobileCheckoutSheet(ProviderContainer& container, PosBlurredDialogShell& shell, bool busy, ConfirmAction confirm,
                         bool gasStationMode);

  // Opens the sheet over `context`'s window (0.92 of the height it may take; 0.72 in fuel mode);
  // completes when it closes.
  static QCoro::Task<> show(const QWidget* context, ProviderContainer& container, bool busy, ConfirmAction confirm,
                            bool gasStationMode = false);

  QLineEdit* discountField() const { return discount_; }
  // Fuel mode only (nullptr otherwise).
  GasStationCustomerPhoneSection* phoneSection() const { return phoneSection_; }
  QLineEdit* phoneField() const;
  PosTileButton* confirmButton() const { return confirm_; }
  PosTileButton* optionChip(const QString& key) const;
  QString chosenKey() const;
  TappableFrame* customerRow() const { return customerRow_; }

  // The confirm button's work (tests call it too).
  void confirmPayment();

private:
  void render();
  void applyDiscount();
  void chooseOption(const QString& key);
  void syncGuestFromPhone(const QString& text);
  static QCoro::Task<> splitFlow(QPointer<PosMobileCheckoutSheet> self, SplitPaymentPair pair, double total);
  static QCoro::Task<> customerFlow(QPointer<PosMobileCheckoutSheet> self);
  void finishWith(const MobileCheckoutRequest& request);

  ProviderContainer& container_;
  PosBlurredDialogShell* shell_;
  bool busy_;
  ConfirmAction confirmAction_;
  bool gasStationMode_;
  Consumer* consumer_;
  std::optional<QString> chosen_;
  bool discountTouched_ = false;
  bool writingDiscount_ = false;
  PosNextTurn render_{this, [this] { render(); }};
  bool splitOpen_ = false;

  PosMobileSurface* linesBox_ = nullptr;
  QVBoxLayout* linesLayout_ = nullptr;
  QLineEdit* discount_ = nullptr;
  QLabel* discountNow_ = nullptr;
  QWidget* chips_ = nullptr;
  QLabel* total_ = nullptr;
  TappableFrame* customerRow_ = nullptr;
  QLabel* customerIcon_ = nullptr;
  QLabel* customerName_ = nullptr;
  QLabel* customerPhone_ = nullptr;
  PosTileButton* customerClear_ = nullptr;
  LookIcon* customerChevron_ = nullptr;
  GasStationCustomerPhoneSection* phoneSection_ = nullptr;
  PosTileButton* confirm_ = nullptr;
  QString chipSignature_;
};

}  // namespace orvo
