#pragma once

// PosSellingActions: what a selling screen does when the cashier acts, the same for the classic and the
// modern look. It runs the checkouts (one at a time; a second press while one runs is dropped), shows
// their results, and runs the flows around the sale: the split payment, the line edit, the discount
// keypad, the drawer pulse, the two reprints, the order-type and table pickers, the catalogue refresh,
// and the note that a sale's receipt or kitchen ticket did not print.
//
// The screen owns one and redraws when it signals. Where the two looks differ, the options say how:
//
//   PosSellingActions::Options options;
//   options.modern = true;                        // the modern dialogs and panels
//   options.resultHoldsRun = true;                // busy until the result and the SMS offer are over
//   options.clearResetsCustomerDiscount = true;   // the discount keypad's clear drops the customer's too
//   options.toast = [this](const QString& text, PosSellingTone tone) { toasts_->show(text, tone); };
//   actions_ = new PosSellingActions(container, this, options);
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "core/models/cart_line.h"
#include "core/utils/json.h"
#include "core/utils/split_payment.h"
#include "features/pos/services/pos_session_dialogs.h"
#include "features/pos/checkout/pos_checkout_result.h"

namespace orvo {

class Consumer;
class ProviderContainer;

// How a message of the selling screen reads: plain information, a success or an error.
enum class PosSellingTone { neutral, success, error };

class PosSellingActions : public QObject {
  Q_OBJECT

public:
  struct Options {
    // The modern dialogs, panels and SMS offer.
    bool modern = false;
    // The checkout run stays busy until its result and the SMS offer after it have been shown; otherwise
    // the result shows on its own and the run ends when the back end has answered.
    bool resultHoldsRun = false;
    // The discount keypad's clear also resets the customer discount chosen for the sale.
    bool clearResetsCustomerDiscount = false;
    // Where the screen's messages show; the one-slot toast of the window when not given.
    std::function<void(const QString& text, PosSellingTone tone)> toast;
  };

  // What a checkout run does: a sale (closed, open or split), a draft, an unpaid bill or a kitchen ticket.
  enum class CheckoutKind { sale, draft, unpaidBill, kitchen };
  struct CheckoutRun {
    QString actionId;  // "pay:" + key, "open", "split", "save_draft", "unpaid_bill", "kot_print"
    CheckoutKind kind = CheckoutKind::sale;
    QString paymentMethod;
    QString paymentStatus = QStringLiteral("close");
    std::optional<double> cashPaid;
    std::optional<QList<Json>> payments;
  };

  // `view` is the screen the flows belong to: they end quietly once it has gone. The container must
  // outlive the actions.
  PosSellingActions(ProviderContainer& container, QWidget* view, Options options);
  ~PosSellingActions() override;

  bool checkoutBusy() const { return checkoutBusy_; }
  // The action id of the checkout that runs, if any.
  std::optional<QString> busyAction() const { return busyAction_; }
  bool printingLastOrder() const { return printingLastOrder_; }
  bool printingLastKot() const { return printingLastKot_; }

  // Checkout runs.
  void payWithMethod(const QString& methodKey);
  void openOrder();
  void saveDraft();
  void printUnpaidBill();
  void printKot();
  void completeSplit(const SplitPaymentResult& split);
  void startCheckout(CheckoutRun run);
  // The classic split button: the split dialog, then the split sale.
  void splitPayment();
  // The modern Payment button: the split dialog when the methods allow a split, else the payment-methods
  // dialog; both also offer to keep the sale open.
  void openPayment();

  // The flows around the sale.
  void editLine(const CartLine& line);
  void openDiscount();
  void openCashDrawer();
  void reprintLastOrder();
  void reprintLastKot();
  void pickOrderType();
  void openTablePicker();
  void refreshCatalogue();
  // Before a tapped product goes into the cart: the on-screen keyboard goes, and the search field's focus
  // with it unless the scanner is on (the field then waits for the next code).
  void calmKeyboard();

  // Shows a checkout result (its message and kitchen count), then after a success offers the SMS.
  static QCoro::Task<> showResult(QPointer<PosSellingActions> self, PosCheckoutResult result);
  void toast(const QString& text, PosSellingTone tone) const;

Q_SIGNALS:
  // The checkout busy flag changed (the screen disables its payment actions meanwhile).
  void busyChanged();
  // A reprint started or ended.
  void reprintChanged();
  // A checkout run got its answer (emitted before the busy flag clears; not for a run that threw).
  void checkoutAnswered(const PosCheckoutResult& result);
  // A checkout run or a payment dialog has ended: the screen may take the scanner focus back after
  // `delayMs`.
  void focusWanted(int delayMs);

private:
  void setBusy(bool busy, std::optional<QString> action);
  static QCoro::Task<> runCheckout(QPointer<PosSellingActions> self, CheckoutRun run);
  static QCoro::Task<> splitFlow(QPointer<PosSellingActions> self);
  static QCoro::Task<> paymentFlow(QPointer<PosSellingActions> self);
  static QCoro::Task<> editLineFlow(QPointer<PosSellingActions> self, CartLine line);
  static QCoro::Task<> discountFlow(QPointer<PosSellingActions> self);
  static QCoro::Task<> cashDrawerFlow(QPointer<PosSellingActions> self);
  static QCoro::Task<> reprintFlow(QPointer<PosSellingActions> self, bool kitchen);
  static QCoro::Task<> orderTypeFlow(QPointer<PosSellingActions> self);
  static QCoro::Task<> tablePickerFlow(QPointer<PosSellingActions> self);
  static QCoro::Task<> refreshCatalogueFlow(QPointer<PosSellingActions> self, ProviderContainer* container);
  QWidget* view() const { return view_; }

  ProviderContainer& container_;
  QPointer<QWidget> view_;
  Options options_;
  Consumer* consumer_;
  bool checkoutBusy_ = false;
  std::optional<QString> busyAction_;
  bool printingLastOrder_ = false;
  bool printingLastKot_ = false;
  bool tablePickerOpen_ = false;
  int lastPrintReport_ = 0;
};

}  // namespace orvo
