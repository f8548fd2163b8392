#pragma once

// What the selling screens open that lives elsewhere: the pages it pushes over itself (the back
// office, the sales history, the cashier view, the user's profile, the customer selection), the pickers
// and panels it opens (order type, waiter, tables, the issued and draft invoices) and two small parts it
// places (the sale's custom-field summary in the cart, the waiter-call bell in the toolbar).
//
// Where a look has panels and dialogs of its own, the call says which look asks (`modern`).
//
// The screen reads them through posScreenRoutesProvider and posScreenWidgetsProvider. Until the
// screens and dialogs behind them exist, the pending stand-ins below answer: a page or panel closes at
// once (and says so in the log), a picker is dismissed, the summary is absent and the bell is a plain
// bell that opens nothing. The program plugs the real ones in by overriding the providers at start.
#include <QColor>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/order_type.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "core/models/pos_waiter.h"
#include "features/pos/checkout/pos_checkout_result.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

class QWidget;

namespace orvo {

class ProviderContainer;

// The size and place of a modern side panel: its width at opening and the range a drag keeps it in, the
// edge it stands at (the right one with `fromEnd`, whatever the writing direction) and its fill.
struct PosModernSidePanelSize {
  double width = 400;
  double maxWidth = 520;
  double minWidth = 300;
  std::optional<QColor> fill;
  bool fromEnd = false;
};

class PosScreenRoutes {
public:
  virtual ~PosScreenRoutes() = default;

  // Pages pushed over the selling screen; each completes when the page is closed.
  virtual QCoro::Task<> openManagement(std::shared_ptr<PosViewContext> view, std::optional<QString> section,
                                       bool openNewProduct, bool openNewCustomer, bool modern) = 0;
  virtual QCoro::Task<> openSalesHistory(std::shared_ptr<PosViewContext> view) = 0;
  virtual QCoro::Task<> openCashierView(std::shared_ptr<PosViewContext> view) = 0;
  virtual QCoro::Task<> openUserProfile(std::shared_ptr<PosViewContext> view) = 0;
  // The customer selection sets the sale's customer itself.
  virtual QCoro::Task<> openCustomerSelection(std::shared_ptr<PosViewContext> view, bool modern = false) = 0;
  // The settings page, at its first section.
  virtual QCoro::Task<> openSettings(std::shared_ptr<PosViewContext> view) = 0;

  // The order-type picker over the active order types: the chosen id, none when dismissed.
  virtual QCoro::Task<std::optional<QString>> pickOrderType(std::shared_ptr<PosViewContext> view,
                                                            QList<OrderType> activeOrderTypes,
                                                            std::optional<QString> selectedOrderTypeId, bool modern = false) = 0;
  // The waiter picker stores the choice itself; completes when closed.
  virtual QCoro::Task<> pickWaiter(std::shared_ptr<PosViewContext> view, std::optional<PosWaiter> selected,
                                   bool modern = false) = 0;
  // The issued and draft invoices panel; completes when closed.
  virtual QCoro::Task<> showTransactions(std::shared_ptr<PosViewContext> view, bool modern = false) = 0;
  // The table picker flow: a free table is selected for the order as it is (an open draft of another
  // table stays there and the free table starts an empty order), an occupied one's draft is
  // loaded (with the busy callback around the load and its result handed on), the clear choice clears
  // the table. Failures show as error toasts.
  virtual QCoro::Task<> runTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                           std::function<void(bool)> onBusyChanged,
                                           std::function<void(const PosCheckoutResult&)> onCheckoutResult,
                                           bool modern = false) = 0;

  // The cashier-session flows and the daily sales summary print; each completes when its flow ends and
  // reports its own failures.
  virtual QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool modern = false) = 0;
  virtual QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool modern = false) = 0;
  virtual QCoro::Task<> showSessionSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                   bool modern = false) = 0;
  virtual QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) = 0;
  // After a successful sale: the offer to send the invoice by SMS, when the settings and the branch allow
  // it; completes when the offer closes.
  virtual QCoro::Task<> offerInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                        PosCheckoutResult result, bool modern = false) = 0;
  // The modern side panel over the view's window with `content` in it (the content closes it through the
  // shell it is given); completes when the panel has closed.
  virtual QCoro::Task<> showModernSidePanel(std::shared_ptr<PosViewContext> view, PosDialogBuilder content,
                                            PosModernSidePanelSize size) = 0;
};

class PendingPosScreenRoutes final : public PosScreenRoutes {
public:
  QCoro::Task<> openManagement(std::shared_ptr<PosViewContext> view, std::optional<QString> section,
                               bool openNewProduct, bool openNewCustomer, bool modern) override;
  QCoro::Task<> openSalesHistory(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> openCashierView(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> openUserProfile(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<> openCustomerSelection(std::shared_ptr<PosViewContext> view, bool modern = false) override;
  QCoro::Task<> openSettings(std::shared_ptr<PosViewContext> view) override;
  QCoro::Task<std::optional<QString>> pickOrderType(std::shared_ptr<PosViewContext> view,
                                                    QList<OrderType> activeOrderTypes,
                                                    std::optional<QString> selectedOrderTypeId, bool modern = false) override;
  QCoro::Task<> pickWaiter(std::shared_ptr<PosViewContext> view, std::optional<PosWaiter> selected,
                                   bool modern = false) override;
  QCoro::Task<> showTransactions(std::shared_ptr<PosViewContext> view, bool modern = false) override;
  QCoro::Task<> runTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                   std::function<void(bool)> onBusyChanged,
                                   std::function<void(const PosCheckoutResult&)> onCheckoutResult,
                                           bool modern = false) override;
  QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool modern = false) override;
  QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container, bool modern = false) override;
  QCoro::Task<> showSessionSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                   bool modern = false) override;
  QCoro::Task<> printDailySummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container) override;
  QCoro::Task<> offerInvoiceSms(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                PosCheckoutResult result, bool modern = false) override;
  // Shows the content as a blurred dialog.
  QCoro::Task<> showModernSidePanel(std::shared_ptr<PosViewContext> view, PosDialogBuilder content,
                                    PosModernSidePanelSize size) override;
};

extern const Provider<std::shared_ptr<PosScreenRoutes>> posScreenRoutesProvider;

// Small parts of other features that the selling screen places.
class PosScreenWidgets {
public:
  virtual ~PosScreenWidgets() = default;

  // The sale's custom-field values, shown in the cart (a tap opens the custom-fields dialog); nullptr
  // when there is nothing to place.
  virtual QWidget* customFieldsSummary(ProviderContainer& container, QWidget* parent) = 0;
  // The waiter-call bell with its unread count, a cell of the toolbar of the given size.
  virtual QWidget* waiterCallBell(ProviderContainer& container, int height, int width, int iconSize,
                                  QWidget* parent) = 0;
  // The modern top bar's bell.
  virtual QWidget* modernWaiterCallBell(ProviderContainer& container, QWidget* parent) = 0;
};

class PendingPosScreenWidgets final : public PosScreenWidgets {
public:
  QWidget* customFieldsSummary(ProviderContainer& container, QWidget* parent) override;
  QWidget* waiterCallBell(ProviderContainer& container, int height, int width, int iconSize, QWidget* parent) override;
  QWidget* modernWaiterCallBell(ProviderContainer& container, QWidget* parent) override;
};

extern const Provider<std::shared_ptr<PosScreenWidgets>> posScreenWidgetsProvider;

}  // namespace orvo
