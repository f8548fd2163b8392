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
  QCoro::Task<> openCustomerSelection(std::shared_ptr<PosViewContext> view, bool modern = false) override;
  // The settings page (posSettingsPageProvider) at its first section, over the selling screen on the window's
  // page stack (PosPageStack).
  QCoro::Task<> openSettings(std::shared_ptr<PosViewContext> view) override;
  // The order-type picker, the waiter picker and the table picker flow in the look asked for.
  QCoro::Task<std::optional<QString>> pickOrderType(std::shared_ptr<PosViewContext> view,
                                                    QList<OrderType> activeOrderTypes,
                                                    std::optional<QString> selectedOrderTypeId, bool modern = false) override;
  QCoro::Task<> pickWaiter(std::shared_ptr<PosViewContext> view, std::optional<PosWaiter> selected,
                           bool modern = false) override;
  // The transactions panel in the look asked for.
  QCoro::Task<> showTransactions(std::shared_ptr<PosViewContext> view, bool modern = false) override;
  QCoro::Task<> runTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                   std::function<void(bool)> onBusyChanged,
                                   std::function<void(const PosCheckoutResult&)> onCheckoutResult,
                                   bool modern = false) override;
  // The cashier-session flows (posSessionActionsProvider, in the look asked for) and the daily sales summary
  // (posSalesReportActionsProvider).
  QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool modern = false) override;
  QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool modern = false) override;
  QCoro::Task<> showSessionSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                   bool modern = false) override;
  QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
  // The SMS offered after a sale.
  QCoro::Task<> offerInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                PosCheckoutResult result, bool modern = false) override;
  // The modern side panel (showPosModernSidePanel).
  QCoro::Task<> showModernSidePanel(std::shared_ptr<PosViewContext> view, PosDialogBuilder content,
                                    PosModernSidePanelSize size) override;

private:
  ProviderContainer* container_;
  PendingPosScreenRoutes pending_;
};

// The small parts the selling screen places: the sale's custom-field summary (not compact) and the
// waiter-call bells of both looks.
class ORVO_APP_EXPORT AppPosScreenWidgets final : public PosScreenWidgets {
public:
  QWidget* customFieldsSummary(ProviderContainer& container, QWidget* parent) override;
  QWidget* waiterCallBell(ProviderContainer& container, int height, int width, int iconSize, QWidget* parent) override;
  QWidget* modernWaiterCallBell(ProviderContainer& container, QWidget* parent) override;
};

}  // namespace orvo
