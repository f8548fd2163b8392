/*
 * Turns the cashier's actions into coroutines that read the cart and settings from the provider
 * container, show dialogs and hand the outcome to the checkout or print services. Public methods
 * start a static flow through spawn; the flow holds a QPointer to the actions and checks it again
 * after a suspension before touching them. The sale paths, whether a direct payment, an open order
 * or an answered dialog, meet in startCheckout and then runCheckout. That run shares checkoutBusy_
 * with the table picker flow, so a checkout is refused while either has it set. Results come back
 * as toasts and signals to the screen.
 */
#include "features/pos/screens/pos_selling_actions.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/auth/access_rules.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/printing_providers.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "core/widgets/global_loader.h"
#include "core/widgets/pos_notifications.h"
#include "core/widgets/pos_soft_keyboard.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/pos/checkout/pos_checkout_service.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/checkout/pos_sale_in_flight_offer.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/providers/pos_customer_discount_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "features/pos/screens/pos_screen_routes.h"
#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_product_entry.h"
#include "features/pos/services/pos_product_entry_dialogs.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"

namespace orvo {

namespace {

// Copies the provider's Qt list because the payment helpers and dialogs called here are given a
// std::vector.
std::vector<PosPaymentMethod> methodsVector(const QList<PosPaymentMethod>& methods) {
  return std::vector<PosPaymentMethod>(methods.begin(), methods.end());
}

// Rows that are missing or not a JSON array give nullopt, while an empty array gives an empty
// list, so the two cases stay distinct for the checkout.
std::optional<QList<Json>> splitRowsOf(const SplitPaymentResult& split) {
  if (!split.splitRows || !split.splitRows->is_array()) return std::nullopt;
  QList<Json> rows;
  for (const Json& row : *split.splitRows) rows.append(row);
  return rows;
}

}  // namespace

// The QObject parent is the view, so Qt deletes the actions with the screen. The container is held
// by reference and has to live longer than both.
PosSellingActions::PosSellingActions(ProviderContainer& container, QWidget* view, Options options)
    : QObject(view), container_(container), view_(view), options_(std::move(options)),
      consumer_(new Consumer(this, container)) {
  consumer_->watch(posCheckoutPrintReportProvider, [this](const PostSalePrintReports& reports) {
    // A sale whose receipt or kitchen ticket did not print says so once its printing has ended.
    if (reports.sequence == lastPrintReport_) return;
    // Recorded before the report is examined, so one without a latest entry, or with nothing to
    // announce, counts as seen too.
    lastPrintReport_ = reports.sequence;
    if (!reports.latest) return;
    if (const std::optional<QString> message = reports.latest->notPrintedMessage()) {
      toast(*message, PosSellingTone::error);
    }
  });
  // Takes the sequence already in the container as the starting point. If it stands at 4 here, a
  // later notification that still carries 4 returns at once, and one carrying 5 is examined.
  lastPrintReport_ = container_.read(posCheckoutPrintReportProvider).sequence;
}

PosSellingActions::~PosSellingActions() = default;

// Once the view is gone the message is dropped, even when the options supply their own toast
// function. That function, when given, replaces the window's notification instead of adding to it.
void PosSellingActions::toast(const QString& text, PosSellingTone tone) const {
  if (!view_) return;
  if (options_.toast) {
    options_.toast(text, tone);
    return;
  }
  switch (tone) {
    case PosSellingTone::neutral:
      showPosNotification(view_, text);
      break;
    case PosSellingTone::success:
      showPosNotification(view_, text, kPosToastSuccess);
      break;
    case PosSellingTone::error:
      showPosNotification(view_, text, kPosToastError);
      break;
  }
}

// Clearing the flag drops the action id whatever the caller passes. The reverse does not hold: the
// table picker sets busy without an id, so busyAction_ may be empty while checkoutBusy_ is true.
// The signal goes out even if nothing changed.
void PosSellingActions::setBusy(bool busy, std::optional<QString> action) {
  checkoutBusy_ = busy;
  busyAction_ = busy ? std::move(action) : std::nullopt;
  Q_EMIT busyChanged();
}

// --- checkout runs ---

void PosSellingActions::payWithMethod(const QString& methodKey) {
  CheckoutRun run;
  // For the key "cash" the id becomes "pay:cash", which lets the screen mark the very button that
  // runs. Kind and status keep their defaults, a sale with status "close".
  run.actionId = QStringLiteral("pay:") + methodKey;
  run.paymentMethod = methodKey;
  startCheckout(run);
}

void PosSellingActions::openOrder() {
  const QList<PosPaymentMethod> methods = container_.read(posPaymentMethodsListProvider);
  CheckoutRun run;
  run.actionId = QStringLiteral("open");
  // An open order still carries a payment method. When the configured methods yield no default,
  // "cash" stands in.
  run.paymentMethod = pickDefaultOpenPaymentMethod(methodsVector(methods)).value_or(QStringLiteral("cash"));
  run.paymentStatus = QStringLiteral("open");
  startCheckout(run);
}

void PosSellingActions::saveDraft() {
  CheckoutRun run;
  run.actionId = QStringLiteral("save_draft");
  run.kind = CheckoutKind::draft;
  startCheckout(run);
}

void PosSellingActions::printUnpaidBill() {
  CheckoutRun run;
  run.actionId = QStringLiteral("unpaid_bill");
  run.kind = CheckoutKind::unpaidBill;
  startCheckout(run);
}

void PosSellingActions::printKot() {
  CheckoutRun run;
  run.actionId = QStringLiteral("kot_print");
  run.kind = CheckoutKind::kitchen;
  startCheckout(run);
}

// The tendered cash and the rows travel separately: the rows describe how the amount is divided,
// cashPaid what was handed over. Status stays at its default, so a split closes the sale.
void PosSellingActions::completeSplit(const SplitPaymentResult& split) {
  CheckoutRun run;
  run.actionId = QStringLiteral("split");
  run.paymentMethod = split.paymentMethod;
  run.cashPaid = split.tenderedCash;
  run.payments = splitRowsOf(split);
  startCheckout(run);
}

void PosSellingActions::startCheckout(CheckoutRun run) {
  // A second press while a run is in flight is dropped silently.
  if (checkoutBusy_) return;
  // The flow is static and takes its arguments by value, so the coroutine frame owns the run and a
  // guarded pointer, and does not depend on this stack frame once it suspends.
  spawn(this, [&] { return runCheckout(QPointer<PosSellingActions>(this), std::move(run)); }, "selling.checkout");
}

QCoro::Task<> PosSellingActions::runCheckout(QPointer<PosSellingActions> self, CheckoutRun run) {
  // The busy flag is tested again here because this is where it gets set; the test in
  // startCheckout comes before the coroutine has begun.
  if (!self || self->checkoutBusy_) co_return;
  // Container and option are copied out while the actions are known to exist. The steps after a
  // suspension still need them, such as hiding the loader, even when the screen has been closed
  // meanwhile.
  ProviderContainer* container = &self->container_;
  const bool holdsRun = self->options_.resultHoldsRun;
  // Set before the first suspension point, so that a press arriving while a dialog or the back end
  // is awaited finds the flag up.
  self->setBusy(true, run.actionId);
  // Drafts, unpaid bills and kitchen tickets skip this question; it concerns sales alone. It also
  // comes before the loader is shown, so the cashier can answer it.
  if (run.kind == CheckoutKind::sale && self->view_ && !container->read(posCheckoutProvider)->waitingSales().isEmpty()) {
    // A sale of this branch that never got its answer is settled by the cashier's choice first; left
    // waiting, the sale below is refused and says so.
    auto offering = offerWaitingSales(posViewContextOf(self->view_), container);
    co_await std::move(offering);
    if (!self) co_return;
  }
  const bool printing = run.kind == CheckoutKind::kitchen || run.kind == CheckoutKind::unpaidBill;
  container->notifier(globalLoaderProvider)
      .show(orvo::tr(printing ? QStringLiteral("pos.checkout.printing") : QStringLiteral("pos.checkout.creating_order")));
  // The shared pointer lives in the coroutine frame, so the service survives the awaits below. The
  // same instance is asked later about an unclear sale, which is why it is not read from the
  // provider a second time.
  std::shared_ptr<PosCheckoutService> checkout = container->read(posCheckoutProvider);
  std::exception_ptr failure;
  PosCheckoutResult result;
  // A failure is kept rather than left to escape, because the loader has to be hidden and the busy
  // flag cleared first. It is thrown again at the end of the run.
  try {
    switch (run.kind) {
      case CheckoutKind::sale: {
        // The three options come straight from the run. A plain payment leaves cashPaid and
        // payments empty, an open order differs by its status, and a split fills both optional
        // fields.
        CompleteSaleOptions options;
        options.cashPaid = run.cashPaid;
        options.paymentStatus = run.paymentStatus;
        options.payments = run.payments;
        auto selling = checkout->completeSale(run.paymentMethod, options);
        result = co_await std::move(selling);
        break;
      }
      case CheckoutKind::draft: {
        auto saving = checkout->saveDraft();
        result = co_await std::move(saving);
        break;
      }
      case CheckoutKind::unpaidBill: {
        auto printingBill = checkout->printUnpaidBill();
        result = co_await std::move(printingBill);
        break;
      }
      case CheckoutKind::kitchen: {
        auto printingKot = checkout->printCartKot();
        result = co_await std::move(printingKot);
        break;
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Done without looking at self, since the loader belongs to the container and would otherwise
  // stay up after the screen closed. It also goes down before a question or result is shown.
  container->notifier(globalLoaderProvider).hide();
  if (self && !failure && result.asksAboutEarlierSale && self->view_) {
    // Only the cashier can tell what became of their earlier sale: they are asked now, and the question
    // says what the toast would.
    try {
      // An unclear sale held by the service is asked about directly, and its record is moved into
      // the dialog flow. Without one, the cashier is offered their own sale in flight instead.
      if (std::optional<SaleInFlightRecovery> unclear = checkout->takeUnclearAtPress()) {
        auto asking = askAboutUnclearSale(posViewContextOf(self->view_), container, std::move(*unclear), true);
        co_await std::move(asking);
      } else {
        auto asking = offerOwnSaleInFlight(posViewContextOf(self->view_), container);
        co_await std::move(asking);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (self && !failure) {
    // Decides when the screen is freed. With the option on, the run awaits the toast and the SMS
    // offer, so payment stays blocked until the offer is answered. With it off, the result gets
    // its own task and this run goes on to its end.
    if (holdsRun) {
      // The run stays busy while its result and the SMS offer after it show.
      try {
        auto showing = showResult(self, result);
        co_await std::move(showing);
      } catch (...) {
        failure = std::current_exception();
      }
    } else {
      spawn(self.data(), [&] { return showResult(self, result); }, "selling.checkoutResult");
    }
  }
  // Tested again because the screen may have closed during the awaits above. The signal is sent
  // for a refused checkout as well, so a listener has to look at result.success.
  if (self && !failure) Q_EMIT self->checkoutAnswered(result);
  if (self) {
    // The busy flag falls before the focus request, so a screen that checks checkoutBusy() when
    // asked to take focus sees the run as over.
    self->setBusy(false, std::nullopt);
    Q_EMIT self->focusWanted(80);
  }
  // Comes last, so the exception reaches whoever started the task with the loader hidden and the
  // flag already cleared.
  if (failure) std::rethrow_exception(failure);
}

// Also used for results from the table picker, so it relies on nothing that runCheckout sets up.
// Both parameters are values, which keeps the result alive while the SMS offer is open.
QCoro::Task<> PosSellingActions::showResult(QPointer<PosSellingActions> self, PosCheckoutResult result) {
  if (!self || !self->view_) co_return;
  // Another checkout of this program was running: ignored silently, as a second press is.
  if (!result.success && result.message == orvo::tr(QStringLiteral("pos.checkout.busy"))) co_return;
  // In a checkout run the question about the earlier sale has already told the cashier what
  // happened, and a toast would say it twice.
  if (result.asksAboutEarlierSale) co_return;
  const QString text = result.toastText();
  if (!text.isEmpty()) self->toast(text, result.success ? PosSellingTone::success : PosSellingTone::error);
  // The SMS offer needs a finished invoice, so a failed result ends with its toast.
  if (!result.success) co_return;
  ProviderContainer* container = &self->container_;
  auto offering = container->read(posScreenRoutesProvider)
                      ->offerInvoiceSms(posViewContextOf(self->view_), *container, result, self->options_.modern);
  co_await std::move(offering);
}

void PosSellingActions::splitPayment() { spawn(this, [&] { return splitFlow(QPointer<PosSellingActions>(this)); },
                                               "selling.split"); }

QCoro::Task<> PosSellingActions::splitFlow(QPointer<PosSellingActions> self) {
  if (!self || self->checkoutBusy_ || !self->view_) co_return;
  ProviderContainer* container = &self->container_;
  const QList<PosPaymentMethod> methods = container->read(posPaymentMethodsListProvider);
  // A split needs a pair of methods. Without one the cashier gets a neutral notice, as this is a
  // matter of configuration and not a failed action.
  const std::optional<SplitPaymentPair> pair = resolveSplitPaymentPair(methodsVector(methods));
  if (!pair) {
    self->toast(orvo::tr(QStringLiteral("pos.checkout.split_unavailable")), PosSellingTone::neutral);
    co_return;
  }
  const CartState cart = container->read(cartProvider);
  // Worked out from a snapshot of the cart taken before the dialog opens, with the cart discount
  // included. The dialog keeps this figure while it is open.
  const double due = cartAmountDue(cart.lines, cart.cartDiscountAmount, cart.cartDiscountPercent);
  std::shared_ptr<PosCheckoutDialogs> dialogs = container->read(posCheckoutDialogsProvider);
  auto asking = dialogs->splitPayment(posViewContextOf(self->view_), *pair, due, self->options_.modern);
  const std::optional<SplitPaymentResult> split = co_await std::move(asking);
  // No answer means the cashier cancelled, and the flow ends without a message.
  if (!self || !self->view_ || !split) co_return;
  // Goes through startCheckout, which tests the busy flag again; a checkout begun while the dialog
  // was open makes this one drop out.
  self->completeSplit(*split);
}

void PosSellingActions::openPayment() { spawn(this, [&] { return paymentFlow(QPointer<PosSellingActions>(this)); },
                                              "selling.payment"); }

QCoro::Task<> PosSellingActions::paymentFlow(QPointer<PosSellingActions> self) {
  if (!self || self->checkoutBusy_ || !self->view_) co_return;
  ProviderContainer* container = &self->container_;
  const std::vector<PosPaymentMethod> methods = methodsVector(container->read(posPaymentMethodsListProvider));
  const CartState cart = container->read(cartProvider);
  const double total = cartAmountDue(cart.lines, cart.cartDiscountAmount, cart.cartDiscountPercent);
  std::shared_ptr<PosCheckoutDialogs> dialogs = container->read(posCheckoutDialogsProvider);
  // Runs after either dialog and before the answer is examined, so cancelling gives the focus back
  // too. The keyboard is suppressed first because regaining the scanner focus could otherwise
  // bring it up.
  const auto afterDialog = [](PosSellingActions* actions) {
    PosSoftKeyboard::suppressAfterScannerFocus();
    Q_EMIT actions->focusWanted(40);
  };
  // The configured methods decide the dialog: a pair that can be split gets the split dialog, and
  // the list of methods serves as the fallback.
  if (const std::optional<SplitPaymentPair> pair = resolveSplitPaymentPair(methods)) {
    auto asking = dialogs->modernSplitPayment(posViewContextOf(self->view_), *pair, total);
    const std::optional<PosModernSplitPaymentAction> answer = co_await std::move(asking);
    if (!self || !self->view_) co_return;
    afterDialog(self);
    if (!answer) co_return;
    // The split dialog has two kinds of answer: a completed split carries its amounts on to the
    // checkout, and the other one keeps the sale open.
    if (const auto* complete = std::get_if<PosModernSplitCompleteAction>(&*answer)) {
      self->completeSplit(complete->result);
    } else {
      self->openOrder();
    }
    co_return;
  }
  auto asking = dialogs->choosePaymentMethod(posViewContextOf(self->view_), methods, total, false);
  const std::optional<PosPaymentModalAction> answer = co_await std::move(asking);
  if (!self || !self->view_) co_return;
  afterDialog(self);
  if (!answer) co_return;
  // Here the second kind is tested by name, so an answer that is neither of these two starts no
  // checkout.
  if (const auto* pay = std::get_if<PosPayWithMethodAction>(&*answer)) {
    self->payWithMethod(pay->methodKey);
  } else if (std::holds_alternative<PosOpenSaleAction>(*answer)) {
    self->openOrder();
  }
}

// --- the flows around the sale ---

void PosSellingActions::editLine(const CartLine& line) {
  spawn(this, [&] { return editLineFlow(QPointer<PosSellingActions>(this), line); }, "selling.editLine");
}

// The line is taken by value because the cart may change while the product is resolved or the
// dialog is open. Later updates address it by id.
QCoro::Task<> PosSellingActions::editLineFlow(QPointer<PosSellingActions> self, CartLine line) {
  if (!self || !self->view_) co_return;
  ProviderContainer* container = &self->container_;
  container->notifier(cartProvider).selectLine(line.id);
  auto resolving = resolvePosProduct(*container, line.product);
  // The dialog gets the resolved product, while quantity, options, VAT rate and discounts below
  // come from the cart line, so it opens on what the cashier entered before.
  const Product product = co_await std::move(resolving);
  if (!self || !self->view_) co_return;
  ProductAddonSelection initial;
  initial.quantity = line.quantity;
  initial.foodOptions = line.foodOptions.value_or(CartLineFoodOptions{});
  initial.vatRate = line.product.vatRate;
  initial.discountPercent = line.discountPercent;
  initial.discountAmount = line.discountAmount;
  // A price edited earlier wins over the product's own. With a product price of 10.00 and an
  // edited price of 8.50 the dialog opens at 8.50; without an edit it opens at 10.00.
  const double unitPrice = line.editedUnitPriceInclVat.value_or(line.product.price);
  std::shared_ptr<PosProductEntryDialogs> dialogs = container->read(posProductEntryDialogsProvider);
  auto asking = dialogs->chooseAddons(posViewContextOf(self->view_), line.selectedPackaging(), product, unitPrice,
                                      initial, true, self->options_.modern);
  const std::optional<ProductAddonSelection> answer = co_await std::move(asking);
  if (!self || !self->view_ || !answer) co_return;
  auto& cart = container->notifier(cartProvider);
  cart.updateLineWithOptions(line.id, answer->discountAmount, answer->discountPercent, answer->foodOptions,
                             answer->taxCode, answer->quantity, answer->vatRate);
  // The price is written when both forms of it came back, as updateLinePrice takes the pair. If
  // one is missing, the options above are still saved and the line's price is not touched here.
  if (answer->editedUnitPriceExclVat && answer->editedUnitPriceInclVat) {
    cart.updateLinePrice(line.id, *answer->editedUnitPriceExclVat, *answer->editedUnitPriceInclVat);
  }
}

void PosSellingActions::openDiscount() { spawn(this, [&] { return discountFlow(QPointer<PosSellingActions>(this)); },
                                               "selling.discount"); }

QCoro::Task<> PosSellingActions::discountFlow(QPointer<PosSellingActions> self) {
  if (!self || !self->view_) co_return;
  ProviderContainer* container = &self->container_;
  const CartState cart = container->read(cartProvider);
  // Nothing to discount in an empty cart, so the keypad does not open.
  if (cart.lines.isEmpty()) co_return;
  const std::optional<CartLine> selected = cart.selectedLine();
  PosDiscountDialogRequest request;
  request.lines = cart.lines;
  request.selectedLineId = cart.selectedLineId;
  request.cartDiscountPercent = cart.cartDiscountPercent;
  request.cartDiscountAmount = cart.cartDiscountAmount;
  // Without a selected line the line discount fields keep the request's defaults, and the cart
  // discount is still filled in.
  if (selected) {
    request.lineDiscountPercent = selected->discountPercent;
    request.lineDiscountAmount = selected->discountAmount;
  }
  // The callbacks write to the cart while the dialog is open, so nothing is left to apply after
  // the await. They capture the container and not the actions, which may be deleted before the
  // dialog lets go of them.
  request.onApplyCart = [container](bool isPercent, double value) {
    container->notifier(cartProvider).applyCartDiscount(isPercent, value);
  };
  request.onApplyLine = [container](const QString& lineId, bool isPercent, double value) {
    container->notifier(cartProvider).applyItemDiscount(lineId, isPercent, value);
  };
  // Copied out so that the clear callback need not reach through self for the option.
  const bool resetCustomer = self->options_.clearResetsCustomerDiscount;
  request.onClearAll = [container, resetCustomer] {
    container->notifier(cartProvider).clearAllDiscounts();
    if (resetCustomer) container->notifier(posCustomerDiscountProvider).reset();
  };
  request.useModern = self->options_.modern;
  std::shared_ptr<PosCheckoutDialogs> dialogs = container->read(posCheckoutDialogsProvider);
  auto showing = dialogs->showDiscount(posViewContextOf(self->view_), std::move(request));
  co_await std::move(showing);
}

void PosSellingActions::openCashDrawer() { spawn(this, [&] { return cashDrawerFlow(QPointer<PosSellingActions>(this)); },
                                                 "selling.drawer"); }

QCoro::Task<> PosSellingActions::cashDrawerFlow(QPointer<PosSellingActions> self) {
  if (!self) co_return;
  ProviderContainer* container = &self->container_;
  // The button is not offered to a user who may not sell; a request that comes anyway opens nothing.
  if (!canSell(container->read(effectiveUserAccessProvider))) co_return;
  std::shared_ptr<PosPrintService> printing = container->read(posPrintServiceProvider);
  auto kicking = printing->kickCashDrawer();
  const PrintResult result = co_await std::move(kicking);
  if (!self || !self->view_) co_return;
  if (result.success) {
    self->toast(orvo::tr(QStringLiteral("pos.cart.cash_drawer_signal_sent")), PosSellingTone::success);
  } else {
    // The printer's own message is preferred; a missing one and an empty one both fall back to the
    // translated text.
    const QString message = result.message.value_or(QString());
    self->toast(message.isEmpty() ? orvo::tr(QStringLiteral("pos.cart.cash_drawer_failed")) : message,
                PosSellingTone::error);
  }
}

void PosSellingActions::reprintLastOrder() {
  spawn(this, [&] { return reprintFlow(QPointer<PosSellingActions>(this), false); }, "selling.reprint");
}

void PosSellingActions::reprintLastKot() { spawn(this, [&] { return reprintFlow(QPointer<PosSellingActions>(this), true); },
                                                 "selling.reprintKot"); }

QCoro::Task<> PosSellingActions::reprintFlow(QPointer<PosSellingActions> self, bool kitchen) {
  if (!self) co_return;
  // Each kind of reprint has its own flag, so a running invoice reprint does not block a kitchen
  // one, while a second press of the same kind is dropped. The reference is used before the first
  // suspension and not after it, since it points into an object that may be gone by then.
  bool& flag = kitchen ? self->printingLastKot_ : self->printingLastOrder_;
  if (flag) co_return;
  flag = true;
  Q_EMIT self->reprintChanged();
  std::shared_ptr<PosPrintService> printing = self->container_.read(posPrintServiceProvider);
  std::exception_ptr failure;
  PrintResult result;
  try {
    auto reprinting = kitchen ? printing->reprintLastKitchen() : printing->reprintLastInvoice();
    result = co_await std::move(reprinting);
  } catch (...) {
    failure = std::current_exception();
  }
  // The flags went away with the object, so there is nothing to reset; a failure is still passed
  // on.
  if (!self) {
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  if (!failure && self->view_) {
    if (result.success) {
      self->toast(orvo::tr(kitchen ? QStringLiteral("pos.toolbar.last_kot_sent") : QStringLiteral("pos.toolbar.last_order_sent")),
                  PosSellingTone::success);
    } else {
      const QString message = result.message.value_or(QString());
      self->toast(message.isEmpty()
                      ? orvo::tr(kitchen ? QStringLiteral("pos.toolbar.last_kot") : QStringLiteral("pos.toolbar.last_order"))
                      : message,
                  PosSellingTone::error);
    }
  }
  (kitchen ? self->printingLastKot_ : self->printingLastOrder_) = false;
  // Sent after the flag is cleared, so a screen that reads the flag in its handler sees the button
  // free again.
  Q_EMIT self->reprintChanged();
  if (failure) std::rethrow_exception(failure);
}

void PosSellingActions::pickOrderType() { spawn(this, [&] { return orderTypeFlow(QPointer<PosSellingActions>(this)); },
                                                "selling.orderType"); }

QCoro::Task<> PosSellingActions::orderTypeFlow(QPointer<PosSellingActions> self) {
  if (!self || !self->view_) co_return;
  ProviderContainer* container = &self->container_;
  const PosOrderTypesState state = container->read(posOrderTypesProvider);
  const QList<OrderType> active = state.activeOrderTypes();
  // With no active order type there is nothing to pick. The modern look reports it as an error,
  // the classic one as plain information.
  if (active.isEmpty()) {
    self->toast(orvo::tr(QStringLiteral("pos.order_type.none_configured")),
                self->options_.modern ? PosSellingTone::error : PosSellingTone::neutral);
    co_return;
  }
  auto picking = container->read(posScreenRoutesProvider)
                     ->pickOrderType(posViewContextOf(self->view_), active, state.selectedOrderTypeId, self->options_.modern);
  const std::optional<QString> chosen = co_await std::move(picking);
  if (!self || !self->view_ || !chosen) co_return;
  container->notifier(posOrderTypesProvider).selectOrderType(*chosen);
  // Walks the same list the picker was given, to find the rules of the chosen type, and stops at
  // the match.
  for (const OrderType& type : active) {
    if (type.id != *chosen) continue;
    // The table picker follows when a table is required, not optional, and none is selected. The
    // provider is read afresh because the earlier snapshot predates the selection. A type with
    // both requiresTable and tableSelectionOptional set does not open it.
    if (type.requiresTable && !type.tableSelectionOptional &&
        !container->read(posOrderTypesProvider).selectedTable.has_value()) {
      auto tables = tablePickerFlow(self);
      co_await std::move(tables);
    }
    break;
  }
}

void PosSellingActions::openTablePicker() { spawn(this, [&] { return tablePickerFlow(QPointer<PosSellingActions>(this)); },
                                                  "selling.tables"); }

QCoro::Task<> PosSellingActions::tablePickerFlow(QPointer<PosSellingActions> self) {
  // One picker at a time: a tap on Table while the picker opens (Dine In opens it by itself) or shows
  // adds no second one.
  if (!self || !self->view_ || self->tablePickerOpen_) co_return;
  ProviderContainer* container = &self->container_;
  // Raised before the first await, so a second call that arrives while the picker is loading
  // already finds it set.
  self->tablePickerOpen_ = true;
  // Work done from the table picker borrows the checkout busy flag, which holds back new checkouts
  // meanwhile. Both callbacks carry the guarded pointer, as the picker may call them after the
  // screen has closed.
  const std::function<void(bool)> onBusy = [self](bool busy) {
    if (self) self->setBusy(busy, std::nullopt);
  };
  const std::function<void(const PosCheckoutResult&)> onResult = [self](const PosCheckoutResult& result) {
    if (self) spawn(self.data(), [&] { return showResult(self, result); }, "selling.tableResult");
  };
  std::exception_ptr failure;
  try {
    auto flow = container->read(posScreenRoutesProvider)
                    ->runTablePickerFlow(posViewContextOf(self->view_), *container, onBusy, onResult, self->options_.modern);
    co_await std::move(flow);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) self->tablePickerOpen_ = false;
  if (failure) std::rethrow_exception(failure);
}

void PosSellingActions::refreshCatalogue() {
  // The refresh belongs to the providers: it runs to its end when the screen goes meanwhile, so the
  // catalogue is not left syncing; only its toast needs the screen.
  ProviderContainer* container = &container_;
  spawn(container_, [&] { return refreshCatalogueFlow(QPointer<PosSellingActions>(this), container); },
        "selling.refresh");
}

void PosSellingActions::calmKeyboard() {
  // Read at the moment of the tap, so a change of the scanner setting takes effect without
  // rebuilding the screen.
  const bool scanner = container_.read(appSettingsProvider).barcodeScannerEnabled;
  spawn(this, [&] { return scanner ? PosSoftKeyboard::suppressSoftKeyboardOnly() : PosSoftKeyboard::hide(); },
        "selling.keyboard");
}

QCoro::Task<> PosSellingActions::refreshCatalogueFlow(QPointer<PosSellingActions> self, ProviderContainer* container) {
  // Owned by the container: each step runs while it is there, whether the screen still is or not.
  auto syncing = container->notifier(posCatalogSyncProvider).refreshFromApi();
  // The value kept is that of the catalogue step alone. The order types and payment methods are
  // refreshed after it whether it succeeded or not.
  const bool ok = co_await std::move(syncing);
  auto orderTypes = container->notifier(posOrderTypesProvider).syncFromApi();
  co_await std::move(orderTypes);
  auto methods = container->notifier(posPaymentMethodsProvider).refreshFromApi();
  co_await std::move(methods);
  if (!self || !self->view_) co_return;
  if (ok) {
    self->toast(orvo::tr(QStringLiteral("pos.catalog.refresh_success")), PosSellingTone::success);
    co_return;
  }
  // The catalogue's error comes first, then that of the order types. If neither has a text, the
  // refresh ends without a toast.
  QString error = container->read(posCatalogSyncProvider).error.value_or(QString());
  if (error.isEmpty()) error = container->read(posOrderTypesProvider).error.value_or(QString());
  if (!error.isEmpty()) self->toast(error, PosSellingTone::error);
}

}  // namespace orvo
