/*
 * Answers every checkout dialog call without opening anything: each coroutine logs a warning under
 * orvo.checkout and then returns the answer that means dismissed. The view and the other arguments
 * are unnamed and ignored.
 */
#include "features/pos/services/pos_checkout_dialogs.h"

#include <QLoggingCategory>

namespace orvo {
namespace {

Q_LOGGING_CATEGORY(lcCheckoutDialogs, "orvo.checkout")

}  // namespace

// The request is dropped with its callbacks uncalled, so no discount is applied or cleared.
QCoro::Task<void> PendingCheckoutDialogs::showDiscount(std::shared_ptr<PosViewContext>, PosDiscountDialogRequest) {
  qCWarning(lcCheckoutDialogs) << "[checkout] discount keypad not available";
  co_return;
}

// An empty answer is not the same as PosOpenSaleAction, which would be a choice to keep the sale
// open.
QCoro::Task<std::optional<PosPaymentModalAction>> PendingCheckoutDialogs::choosePaymentMethod(
    std::shared_ptr<PosViewContext>, std::vector<PosPaymentMethod>, double, bool) {
  qCWarning(lcCheckoutDialogs) << "[checkout] payment method dialog not available";
  co_return std::nullopt;
}

QCoro::Task<std::optional<SplitPaymentResult>> PendingCheckoutDialogs::splitPayment(std::shared_ptr<PosViewContext>,
                                                                                    SplitPaymentPair, double, bool) {
  qCWarning(lcCheckoutDialogs) << "[checkout] split payment dialog not available";
  co_return std::nullopt;
}

QCoro::Task<std::optional<PosModernSplitPaymentAction>> PendingCheckoutDialogs::modernSplitPayment(
    std::shared_ptr<PosViewContext>, SplitPaymentPair, double) {
  qCWarning(lcCheckoutDialogs) << "[checkout] split payment dialog not available";
  co_return std::nullopt;
}

// Answers false, so a step that waits for the cashier's yes does not go ahead.
QCoro::Task<bool> PendingCheckoutDialogs::confirm(std::shared_ptr<PosViewContext>, PosConfirmRequest) {
  qCWarning(lcCheckoutDialogs) << "[checkout] confirm dialog not available";
  co_return false;
}

const Provider<std::shared_ptr<PosCheckoutDialogs>> posCheckoutDialogsProvider{
    [](Ref&) -> std::shared_ptr<PosCheckoutDialogs> { return std::make_shared<PendingCheckoutDialogs>(); },
    {.name = QStringLiteral("posCheckoutDialogsProvider")}};

}  // namespace orvo
