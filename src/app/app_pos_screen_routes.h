#pragma once

// The selling screen's routes as the program has them: each goes to the feature that owns it, and what
// is not built yet to the pending stand-in.
#include <memory>

#include "app/orvo_app_export.h"
#include "features/pos/screens/pos_screen_routes.h"

namespace orvo {

class ORVO_APP_EXPORT AppPosScreenRoutes final : public PosScreenRoutes {
public:
  explicit AppPosScreenRoutes(ProviderContainer& container) : container_(&container) {}

  QCoro::Task<> openManagement(std::shared_ptr<PosViewContext> view, std::optional<QString> section,
                               bool openNewProduct, bool openNewCustomer, bool modern) override;
  QCoro::Task<> openSalesHistory(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> openCashierView(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> openUserProfile(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> openCustomerSelection(std::shared_ptr<PosViewContext> view) override;
  // The settings page (posSettingsPageProvider) at its first section, over the selling screen on the window's
  // page stack (PosPageStack).
  QCoro::Task<> openSettings(std::shared_ptr<PosViewContext> view) override;
  // The classic order-type picker, the classic waiter picker and the table picker flow (classic look).
  QCoro::Task<std::optional<QString>> pickOrderType(std::shared_ptr<PosViewContext> view,
                                                    QList<OrderType> activeOrderTypes,
                                                    std::optional<QString> selectedOrderTypeId) override;
  QCoro::Task<> pickWaiter(std::shared_ptr<PosViewContext> view, std::optional<PosWaiter> selected) override;
  // The classic transactions panel.
  QCoro::Task<> showTransactions(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> runTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                   std::function<void(bool)> onBusyChanged,
                                   std::function<void(const PosCheckoutResult&)> onCheckoutResult) override;
  // The cashier-session flows (posSessionActionsProvider, classic look) and the daily sales summary
  // (posSalesReportActionsProvider).
  QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
  QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
  QCoro::Task<> showSessionSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
  QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
  // The SMS offered after a sale (classic look).
  QCoro::Task<> offerInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                PosCheckoutResult result) override;

private:
  ProviderContainer* container_;
  PendingPosScreenRoutes pending_;
};

// The small parts the selling screen places: the sale's custom-field summary (not compact) and the classic
// waiter-call bell.
class ORVO_APP_EXPORT AppPosScreenWidgets final : public PosScreenWidgets {
public:
  QWidget* customFieldsSummary(ProviderContainer& container, QWidget* parent) override;
  QWidget* waiterCallBell(ProviderContainer& container, int height, int width, int iconSize, QWidget* parent) override;
};

}  // namespace orvo
