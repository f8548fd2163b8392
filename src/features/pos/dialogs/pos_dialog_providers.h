#pragma once

// The real dialogs behind the selling state's dialog interfaces; the application puts them in place of
// the stand-ins with provider overrides:
//
//   posCheckoutDialogsProvider.overrideWith([](Ref&) { return std::make_shared<PosRealCheckoutDialogs>(); })
//
// A view that is gone, or has no widget to show over, answers as if the cashier had dismissed the dialog.
#include <memory>

#include "features/pos/services/pos_checkout_dialogs.h"
#include "features/pos/services/pos_product_entry_dialogs.h"
#include "features/pos/services/pos_session_dialogs.h"

namespace orvo {

class ProviderContainer;

class PosRealCheckoutDialogs final : public PosCheckoutDialogs {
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

// The packaging picker and the add-on sheet; the sheet reads the branch's tax rates from `container`,
// which outlives every dialog.
class PosRealProductEntryDialogs final : public PosProductEntryDialogs {
public:
  explicit PosRealProductEntryDialogs(ProviderContainer& container) : container_(&container) {}

  QCoro::Task<std::optional<ProductPackaging>> pickPackaging(std::shared_ptr<PosViewContext> view,
                                                             std::vector<ProductPackaging> packagings,
                                                             Product product, bool strictInventory) override;
  QCoro::Task<std::optional<ProductAddonSelection>> chooseAddons(std::shared_ptr<PosViewContext> view,
                                                                 std::optional<ProductPackaging> packaging,
                                                                 Product product, double baseUnitPrice,
                                                                 std::optional<ProductAddonSelection> initial,
                                                                 bool isEdit, bool useModern) override;

private:
  ProviderContainer* container_;
};

// The session dialogs with the real split payment (classic look); the passcode pad is `passcode`'s.
class PosSessionDialogsWithSplit final : public PosSessionDialogs {
public:
  explicit PosSessionDialogsWithSplit(std::shared_ptr<PosSessionDialogs> passcode) : passcode_(std::move(passcode)) {}

  QCoro::Task<bool> verifyPasscode(std::shared_ptr<PosViewContext> view, bool useModern,
                                   std::function<bool(const QString&)> verifier) override;
  QCoro::Task<std::optional<SplitPaymentResult>> splitPayment(std::shared_ptr<PosViewContext> view,
                                                              SplitPaymentPair pair, double amountDue) override;

private:
  std::shared_ptr<PosSessionDialogs> passcode_;
};

}  // namespace orvo
