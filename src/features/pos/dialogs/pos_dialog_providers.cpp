/*
 * Opens the selling dialogs over a view's widget and hands their answers back to the awaiting
 * caller. Most methods take the same path: hostOf() turns the view into a widget, a missing widget
 * ends the coroutine at once with an empty answer or false, and otherwise the dialog is started
 * and its task awaited. The host pointer is used only to start the dialog, before the wait.
 * Arguments taken by value live in the coroutine's frame, so the shared view stays referenced
 * until then unless it is moved on.
 */
#include "features/pos/dialogs/pos_dialog_providers.h"

#include "features/pos/dialogs/pos_confirm_dialog.h"
#include "features/pos/dialogs/pos_discount_dialog.h"
#include "features/pos/dialogs/pos_packaging_picker_dialog.h"
#include "features/pos/dialogs/pos_payment_methods_dialog.h"
#include "features/pos/dialogs/pos_product_addon_dialog.h"
#include "features/pos/dialogs/pos_split_payment_dialog.h"

namespace orvo {

namespace {

// The widget to show over, or null when the view is gone.
QWidget* hostOf(const std::shared_ptr<PosViewContext>& view) {
  // The pointer is tested before isMounted() is called on it. widget() can still give null for a
  // mounted view, which is why callers test the returned host rather than the view.
  if (!view || !view->isMounted()) return nullptr;
  return view->widget();
}

}  // namespace

// When the view is gone this returns before `request` is used, so none of its callbacks run.
QCoro::Task<void> PosRealCheckoutDialogs::showDiscount(std::shared_ptr<PosViewContext> view,
                                                       PosDiscountDialogRequest request) {
  QWidget* host = hostOf(view);
  if (!host) co_return;
  auto shown = PosDiscountDialog::show(host, std::move(request));
  co_await std::move(shown);
}

QCoro::Task<std::optional<PosPaymentModalAction>> PosRealCheckoutDialogs::choosePaymentMethod(
    std::shared_ptr<PosViewContext> view, std::vector<PosPaymentMethod> methods, double total, bool canSplit) {
  QWidget* host = hostOf(view);
  if (!host) co_return std::nullopt;
  auto shown = showPosModernPaymentMethodsDialog(host, canSplit, std::move(methods), total);
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<SplitPaymentResult>> PosRealCheckoutDialogs::splitPayment(std::shared_ptr<PosViewContext> view,
                                                                                    SplitPaymentPair pair, double total,
                                                                                    bool useModern) {
  QWidget* host = hostOf(view);
  if (!host) co_return std::nullopt;
  auto shown = showPosSplitPaymentDialog(host, std::move(pair), total, useModern);
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<PosModernSplitPaymentAction>> PosRealCheckoutDialogs::modernSplitPayment(
    std::shared_ptr<PosViewContext> view, SplitPaymentPair pair, double total) {
  QWidget* host = hostOf(view);
  if (!host) co_return std::nullopt;
  auto shown = showPosModernSplitPaymentDialog(host, std::move(pair), total);
  co_return co_await std::move(shown);
}

// A view that is gone counts as a refusal. `request` stays in the coroutine's frame until the
// answer arrives, so its texts outlast the wait although they are not moved into the dialog.
QCoro::Task<bool> PosRealCheckoutDialogs::confirm(std::shared_ptr<PosViewContext> view, PosConfirmRequest request) {
  QWidget* host = hostOf(view);
  if (!host) co_return false;
  auto shown = showPosConfirmDialog(host, request.confirmColor, request.confirmLabel, request.message, request.title,
                                    request.modern);
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<ProductPackaging>> PosRealProductEntryDialogs::pickPackaging(
    std::shared_ptr<PosViewContext> view, std::vector<ProductPackaging> packagings, Product product,
    bool strictInventory) {
  // Decided before the view is looked at: with no packaging or just one there is nothing to pick,
  // so packagingWithoutPicker() answers even when the view is gone. From two packagings on the
  // picker is needed, and a missing host then gives nullopt.
  if (packagings.size() <= 1) co_return packagingWithoutPicker(packagings, strictInventory);
  QWidget* host = hostOf(view);
  if (!host) co_return std::nullopt;
  auto shown = showPosPackagingPickerDialog(host, std::move(packagings), std::move(product), strictInventory);
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<ProductAddonSelection>> PosRealProductEntryDialogs::chooseAddons(
    std::shared_ptr<PosViewContext> view, std::optional<ProductPackaging> packaging, Product product,
    double baseUnitPrice, std::optional<ProductAddonSelection> initial, bool isEdit, bool useModern) {
  QWidget* host = hostOf(view);
  if (!host) co_return std::nullopt;
  auto shown = showPosProductAddonDialog(host, container_, std::move(product), std::move(packaging), baseUnitPrice,
                                         std::move(initial), isEdit, useModern);
  co_return co_await std::move(shown);
}

QCoro::Task<bool> PosSessionDialogsWithSplit::verifyPasscode(std::shared_ptr<PosViewContext> view, bool useModern,
                                                             std::function<bool(const QString&)> verifier) {
  // No host check here: the view is passed on as it is, and the wrapped `passcode_` decides what a
  // view that is gone answers. It is called without a null test, so the constructor must be given
  // a real object.
  auto pad = passcode_->verifyPasscode(std::move(view), useModern, std::move(verifier));
  co_return co_await std::move(pad);
}

QCoro::Task<std::optional<SplitPaymentResult>> PosSessionDialogsWithSplit::splitPayment(
    std::shared_ptr<PosViewContext> view, SplitPaymentPair pair, double amountDue) {
  QWidget* host = hostOf(view);
  if (!host) co_return std::nullopt;
  // The fixed false fills the `useModern` argument, for which this interface has no parameter.
  auto shown = showPosSplitPaymentDialog(host, std::move(pair), amountDue, false);
  co_return co_await std::move(shown);
}

}  // namespace orvo
