/*
 * Turns the selling screen's requests into pages, dialogs and flows owned by other features. A
 * page built here is wired so that its close request takes it off the window's page stack, then
 * pushed on that stack and awaited. Other routes are thin: they pick the modern or classic variant
 * and return the task of the function that does the work. Routes that receive a container use that
 * one, and the rest use the one given at construction. Where a view is checked first, a missing,
 * unmounted or widgetless one ends the route with nothing shown.
 */
#include "app/app_pos_screen_routes.h"

#include "features/history/screens/cashier_view_screen.h"
#include "features/history/screens/sales_history_screen.h"
#include "features/management/screens/management_shell.h"
#include "features/pos/customers/customer_selection_screen.h"
#include "features/pos/screens/user_profile_screen.h"
#include "features/pos/services/pos_page_stack.h"
#include "features/pos/services/pos_sales_report_actions.h"
#include "features/pos/services/pos_session_actions.h"
#include "features/pos/services/pos_settings_page.h"
#include "features/pos/tables_ui/pos_custom_fields_dialog.h"
#include "features/pos/tables_ui/pos_modern_customer_dialog.h"
#include "features/pos/tables_ui/pos_slide_panel.h"
#include "features/pos/tables_ui/pos_order_type_picker_dialog.h"
#include "features/pos/tables_ui/pos_table_picker_flow.h"
#include "features/pos/tables_ui/pos_waiter_notifications_button.h"
#include "features/pos/tables_ui/pos_waiter_picker_dialog.h"
#include "features/pos/transactions/pos_transactions_panel.h"
#include "features/pos/transactions/send_invoice_sms_dialog.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace {

// Gives a plain callback the task-returning form that the table picker's options take. Both
// arguments are taken by value, so they live in the coroutine's own frame and not in the caller's.
// An empty callback is skipped, because calling an empty std::function throws.
QCoro::Task<> handOn(std::function<void(const PosCheckoutResult&)> callback, PosCheckoutResult result) {
  if (callback) callback(result);
  // This makes the function a coroutine. Nothing is awaited, so the callback has run to its end
  // before the task completes.
  co_return;
}

}  // namespace

// `section` picks where the shell starts, and the two `openNew` flags travel to it unchanged.
QCoro::Task<> AppPosScreenRoutes::openManagement(std::shared_ptr<PosViewContext> view, std::optional<QString> section,
                                                 bool openNewProduct, bool openNewCustomer, bool modern) {
  // The order of the tests matters: the pointer is tested before it is used, and the widget is
  // asked for only while the view is mounted.
  if (!view || !view->isMounted() || !view->widget()) co_return;
  // The stack is looked up before the shell is made, so a window without one returns here and
  // leaves no shell behind without a place.
  PosPageStack* stack = PosPageStack::of(view->widget());
  if (!stack) co_return;
  ManagementShell* shell = createManagementShell(
      *container_,
      {.initialSection = std::move(section), .openNewProduct = openNewProduct, .openNewCustomer = openNewCustomer,
       .modern = modern});
  // The shell is both sender and context object, so Qt drops the connection when the shell is
  // destroyed and the lambda never runs with a dangling pointer.
  QObject::connect(shell, &ManagementShell::closeRequested, shell, [shell] { PosPageStack::close(shell); });
  // The task is kept in a local, which lives in the coroutine's frame while this route is
  // suspended on it.
  auto showing = stack->push(shell);
  co_await std::move(showing);
}

QCoro::Task<> AppPosScreenRoutes::openSalesHistory(std::shared_ptr<PosViewContext> view) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  PosPageStack* stack = PosPageStack::of(view->widget());
  if (!stack) co_return;
  // Made on the stack, so that its sizes follow the window from the start.
  auto* page = new SalesHistoryScreen(*container_, stack);
  QObject::connect(page, &SalesHistoryScreen::closeRequested, page, [page] { PosPageStack::close(page); });
  auto showing = stack->push(page);
  co_await std::move(showing);
}

// Same course as the sales history: check the view, find the stack, build the page on it, push,
// await.
QCoro::Task<> AppPosScreenRoutes::openCashierView(std::shared_ptr<PosViewContext> view) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  PosPageStack* stack = PosPageStack::of(view->widget());
  if (!stack) co_return;
  auto* page = new CashierViewScreen(*container_, stack);
  QObject::connect(page, &CashierViewScreen::closeRequested, page, [page] { PosPageStack::close(page); });
  auto showing = stack->push(page);
  co_await std::move(showing);
}

QCoro::Task<> AppPosScreenRoutes::openUserProfile(std::shared_ptr<PosViewContext> view) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  PosPageStack* stack = PosPageStack::of(view->widget());
  if (!stack) co_return;
  // Unlike the history and cashier pages, this constructor gets only the container; the page meets
  // the stack at the push below.
  auto* page = new UserProfileScreen(*container_);
  QObject::connect(page, &UserProfileScreen::closeRequested, page, [page] { PosPageStack::close(page); });
  auto showing = stack->push(page);
  co_await std::move(showing);
}

namespace {

// The modern customer panel over the view's window; it sets the sale's customer itself.
QCoro::Task<> showModernCustomers(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  // `view` is held by value, so this coroutine shares ownership of the view context until the
  // dialog's task ends.
  if (!view || !view->isMounted() || !view->widget()) co_return;
  auto showing = showPosModernCustomerDialog(view->widget(), *container);
  co_await std::move(showing);
}

// The customer selection page over the view's window; it sets the sale's customer itself.
QCoro::Task<> showCustomerSelection(std::shared_ptr<PosViewContext> view, ProviderContainer* container) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  auto choosing = openCustomerSelectionPage(view->widget(), *container);
  co_await std::move(choosing);
}

}  // namespace

// Not a coroutine itself: it returns the helper's task. The helpers take the container pointer as
// an argument, so after they suspend they need the container alive but not this routes object.
QCoro::Task<> AppPosScreenRoutes::openCustomerSelection(std::shared_ptr<PosViewContext> view, bool modern) {
  if (modern) return showModernCustomers(std::move(view), container_);
  return showCustomerSelection(std::move(view), container_);
}

// The empty optional names no section. The page provider is read at each call, and no reference to
// it is kept here.
QCoro::Task<> AppPosScreenRoutes::openSettings(std::shared_ptr<PosViewContext> view) {
  return container_->read(posSettingsPageProvider)->open(std::move(view), std::nullopt);
}

// The one route here that hands a value back: the picker's optional id goes to the caller as it
// is. The view is dereferenced at once, so it must not be null.
QCoro::Task<std::optional<QString>> AppPosScreenRoutes::pickOrderType(std::shared_ptr<PosViewContext> view,
                                                                      QList<OrderType> activeOrderTypes,
                                                                      std::optional<QString> selectedOrderTypeId,
                                                                      bool modern) {
  if (modern) {
    return showPosModernOrderTypeDialog(view->widget(), std::move(activeOrderTypes), std::move(selectedOrderTypeId));
  }
  return showPosOrderTypePickerDialog(view->widget(), std::move(activeOrderTypes), std::move(selectedOrderTypeId));
}

// The view must not be null here either. Nothing is returned to the caller, so the choice is the
// dialog's own to record.
QCoro::Task<> AppPosScreenRoutes::pickWaiter(std::shared_ptr<PosViewContext> view, std::optional<PosWaiter> selected,
                                             bool modern) {
  // Only the chosen branch is evaluated, so `selected` is moved once.
  auto picking = modern ? showPosModernWaiterDialog(view->widget(), *container_, std::move(selected))
                        : showPosWaiterPickerDialog(view->widget(), *container_, std::move(selected));
  co_await std::move(picking);
}

namespace {

// The transactions panel over the view's window; nothing once the view is gone.
QCoro::Task<> showTransactionsOver(std::shared_ptr<PosViewContext> view, ProviderContainer* container, bool modern) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  // Both looks yield the same kind of task, so one await serves either.
  auto showing = modern ? showPosModernTransactionsDialog(view->widget(), *container)
                        : showPosTransactionsDialog(view->widget(), *container);
  co_await std::move(showing);
}

}  // namespace

QCoro::Task<> AppPosScreenRoutes::showTransactions(std::shared_ptr<PosViewContext> view, bool modern) {
  return showTransactionsOver(std::move(view), container_, modern);
}

// Packs the loose arguments into the flow's options. `container` is the caller's, not the one held
// by this object.
QCoro::Task<> AppPosScreenRoutes::runTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                     std::function<void(bool)> onBusyChanged,
                                                     std::function<void(const PosCheckoutResult&)> onCheckoutResult,
                                                     bool modern) {
  PosTablePickerFlowOptions options;
  options.useModern = modern;
  options.onBusyChanged = std::move(onBusyChanged);
  // Wrapped only when the caller gave a callback; otherwise the option keeps its default and no
  // wrapper around nothing is installed.
  if (onCheckoutResult) {
    // The lambda keeps its own copy of the callback, and each call copies it again into the task
    // made by `handOn`, so a running task does not depend on the options staying alive.
    options.onCheckoutResult = [onCheckoutResult](PosCheckoutResult result) {
      return handOn(onCheckoutResult, std::move(result));
    };
  }
  return runPosTablePickerFlow(std::move(view), container, std::move(options));
}

// The session actions are read from the same container that is then passed to them, so both work
// on one set of state. The two session routes below keep to this too.
QCoro::Task<> AppPosScreenRoutes::openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                               bool modern) {
  return container.read(posSessionActionsProvider)->openSession(std::move(view), container, modern);
}

QCoro::Task<> AppPosScreenRoutes::closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                               bool modern) {
  return container.read(posSessionActionsProvider)->closeSession(std::move(view), container, modern);
}

QCoro::Task<> AppPosScreenRoutes::showSessionSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                     bool modern) {
  return container.read(posSessionActionsProvider)->showSummary(std::move(view), container, modern);
}

// Takes no look flag: the report runs the same way for both looks.
QCoro::Task<> AppPosScreenRoutes::printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) {
  return container.read(posSalesReportActionsProvider)->printDailySummary(std::move(view), container);
}

// The result is moved along by value, so the caller's sale data need not outlive the task.
QCoro::Task<> AppPosScreenRoutes::offerInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                                  PosCheckoutResult result, bool modern) {
  return maybeShowPostCheckoutInvoiceSms(std::move(view), container, std::move(result), modern);
}

namespace {

// When the view fails the check, `content` is dropped without being handed to a panel.
QCoro::Task<> showSidePanelOver(std::shared_ptr<PosViewContext> view, PosDialogBuilder content,
                                PosModernSidePanelSize size) {
  if (!view || !view->isMounted() || !view->widget()) co_return;
  // The size is unpacked by position, with maxWidth before minWidth; keep that order when changing
  // either side. The panel's bool result is not passed on.
  auto showing = showPosModernSidePanel<bool>(view->widget(), std::move(content), size.width, size.maxWidth,
                                              size.minWidth, size.fill, size.fromEnd);
  co_await std::move(showing);
}

}  // namespace

QCoro::Task<> AppPosScreenRoutes::showModernSidePanel(std::shared_ptr<PosViewContext> view, PosDialogBuilder content,
                                                      PosModernSidePanelSize size) {
  return showSidePanelOver(std::move(view), std::move(content), size);
}

QWidget* AppPosScreenWidgets::customFieldsSummary(ProviderContainer& container, QWidget* parent) {
  return new PosCustomFieldsSummary(container, false, parent);
}

// Height comes before width here, and all three sizes are ints, so a swapped pair would still
// compile.
QWidget* AppPosScreenWidgets::waiterCallBell(ProviderContainer& container, int height, int width, int iconSize,
                                             QWidget* parent) {
  return new PosWaiterNotificationsButton(container, height, width, iconSize, parent);
}

// No sizes are passed: the modern bell gets only its container and parent.
QWidget* AppPosScreenWidgets::modernWaiterCallBell(ProviderContainer& container, QWidget* parent) {
  return new PosModernWaiterNotificationsButton(container, parent);
}

}  // namespace orvo
