#include "app/app_pos_screen_routes.h"

#include "features/management/screens/management_shell.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/services/pos_sales_report_actions.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/services/pos_settings_page.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/tables_ui/pos_order_type_picker_dialog.h"
#include "features/pos/tables_ui/pos_table_picker_flow.h"
#include "features/pos/tables_ui/pos_waiter_notifications_button.h"
#include "features/pos/tables_ui/pos_waiter_picker_dialog.h"
#include "features/pos/transactions/pos_transactions_panel.h"
#include "features/pos/transactions/send_invoice_sms_dialog.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace {

QCoro::Task<> handOn(std::function<void(const PosCheckoutResult&)> callback, PosCheckoutResult result) {
  if (callback) callback(result);
  co_return;
}

}  // namespace

QCoro::Task<> AppPosScreenRoutes::openManagement(std::shared_ptr<PosViewContext> view, std::optional<QString> section,
                                                 bool openNewProduct, bool openNewCustomer, bool modern) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  PosPageStack* stack = PosPageStack::of(view->widget());
  if (!stack) co_return;
  ManagementShell* shell = createManagementShell(
      *container_,
      {.initialSection = std::move(section), .openNewProduct = openNewProduct, .openNewCustomer = openNewCustomer,
       .modern = modern});
  QObject::connect(shell, &ManagementShell::closeRequested, shell, [shell] { PosPageStack::close(shell); });
  auto showing = stack->push(shell);
  co_await std::move(showing);
}

QCoro::Task<> AppPosScreenRoutes::openSalesHistory(std::shared_ptr<PosViewContext> view) {
  return pending_.openSalesHistory(std::move(view));
}

QCoro::Task<> AppPosScreenRoutes::openCashierView(std::shared_ptr<PosViewContext> view) {
  return pending_.openCashierView(std::move(view));
}

QCoro::Task<> AppPosScreenRoutes::openUserProfile(std::shared_ptr<PosViewContext> view) {
  return pending_.openUserProfile(std::move(view));
}

QCoro::Task<> AppPosScreenRoutes::openCustomerSelection(std::shared_ptr<PosViewContext> view) {
  return pending_.openCustomerSelection(std::move(view));
}

QCoro::Task<> AppPosScreenRoutes::openSettings(std::shared_ptr<PosViewContext> view) {
  return container_->read(posSettingsPageProvider)->open(std::move(view), std::nullopt);
}

QCoro::Task<std::optional<QString>> AppPosScreenRoutes::pickOrderType(std::shared_ptr<PosViewContext> view,
                                                                      QList<OrderType> activeOrderTypes,
                                                                      std::optional<QString> selectedOrderTypeId) {
  return showPosOrderTypePickerDialog(view->widget(), std::move(activeOrderTypes), std::move(selectedOrderTypeId));
}

QCoro::Task<> AppPosScreenRoutes::pickWaiter(std::shared_ptr<PosViewContext> view, std::optional<PosWaiter> selected) {
  auto picking = showPosWaiterPickerDialog(view->widget(), *container_, std::move(selected));
  co_await std::move(picking);
}

namespace {

// The classic transactions panel over the view's window; nothing once the view is gone.
QCoro::Task<> showTransactionsOver(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  auto showing = showPosTransactionsDialog(view->widget(), *container);
  co_await std::move(showing);
}

}  // namespace

QCoro::Task<> AppPosScreenRoutes::showTransactions(std::shared_ptr<PosViewContext> view) {
  return showTransactionsOver(std::move(view), container_);
}

QCoro::Task<> AppPosScreenRoutes::runTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                     std::function<void(bool)> onBusyChanged,
                                                     std::function<void(const PosCheckoutResult&)> onCheckoutResult) {
  PosTablePickerFlowOptions options;
  options.onBusyChanged = std::move(onBusyChanged);
  if (onCheckoutResult) {
    options.onCheckoutResult = [onCheckoutResult](PosCheckoutResult result) {
      return handOn(onCheckoutResult, std::move(result));
    };
  }
  return runPosTablePickerFlow(std::move(view), container, std::move(options));
}

QCoro::Task<> AppPosScreenRoutes::openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container) {
  return container.read(posSessionActionsProvider)->openSession(std::move(view), container, false);
}

QCoro::Task<> AppPosScreenRoutes::closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container) {
  return container.read(posSessionActionsProvider)->closeSession(std::move(view), container, false);
}

QCoro::Task<> AppPosScreenRoutes::showSessionSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) {
  return container.read(posSessionActionsProvider)->showSummary(std::move(view), container, false);
}

QCoro::Task<> AppPosScreenRoutes::printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) {
  return container.read(posSalesReportActionsProvider)->printDailySummary(std::move(view), container);
}

QCoro::Task<> AppPosScreenRoutes::offerInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                  PosCheckoutResult result) {
  return maybeShowPostCheckoutInvoiceSms(std::move(view), container, std::move(result), false);
}

QWidget* AppPosScreenWidgets::customFieldsSummary(ProviderContainer& container, QWidget* parent) {
  return new PosCustomFieldsSummary(container, false, parent);
}

QWidget* AppPosScreenWidgets::waiterCallBell(ProviderContainer& container, int height, int width, int iconSize,
                                             QWidget* parent) {
  return new PosWaiterNotificationsButton(container, height, width, iconSize, parent);
}

}  // namespace orvo
