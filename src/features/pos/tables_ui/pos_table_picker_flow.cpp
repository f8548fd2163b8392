#include "features/pos/tables_ui/pos_table_picker_flow.h"

#include "core/utils/api_json.h"
#include "features/pos/orders/pos_order_loader.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/tables_ui/pos_modern_table_dialog.h"
#include "features/pos/tables_ui/pos_table_picker_dialog.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

namespace {

// Loads the occupied table's draft with the busy report around the load and the caller's result
// callback; the busy report is closed before a failure goes on.
QCoro::Task<> loadOccupiedTable(std::shared_ptr<PosViewContext> view, ProviderContainer* container,
                                PosTablePickerFlowOptions options, PosTable table) {
  const auto busy = [&options](bool value) {
    if (options.onBusyChanged) options.onBusyChanged(value);
  };
  busy(true);
  std::exception_ptr failure;
  try {
    auto loading = container->read(posOrderLoaderProvider)->loadTableDraft(table);
    const PosCheckoutResult result = co_await std::move(loading);
    if (view->isMounted() && options.onCheckoutResult) {
      auto handing = options.onCheckoutResult(result);
      co_await std::move(handing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  busy(false);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

QCoro::Task<> runPosTablePickerFlow(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                    PosTablePickerFlowOptions options) {
  ProviderContainer* c = &container;
  std::exception_ptr failure;
  try {
    const std::optional<PosTable> selected = c->read(posOrderTypesProvider).selectedTable;
    PosTablePickerOpener picker = options.picker;
    if (!picker) {
      picker = options.useModern ? PosTablePickerOpener(showPosModernTableDialog)
                                 : PosTablePickerOpener(showPosTablePickerDialog);
    }
    auto picking = picker(view->widget(), *c, selected);
    const TablePickerOutcome outcome = co_await std::move(picking);
    if (!view->isMounted() || outcome.isDismissed()) co_return;
    if (outcome.isClearTable()) {
      c->notifier(posOrderTypesProvider).clearTableSession();
      co_return;
    }
    if (!outcome.table()) co_return;
    const PosTable table = *outcome.table();
    if (isPosTableOccupied(table)) {
      auto loading = loadOccupiedTable(view, c, options, table);
      co_await std::move(loading);
    } else {
      // An order rung up without a table (a dine-in sale that asked for one at payment) goes to the free
      // table whole. An open draft loaded from another table stays there: the free table starts a new,
      // empty order.
      // An order whose table was paid at another till meanwhile is that table's no more: the table shows
      // what it holds now.
      const std::optional<PosEarlierSaleAttempt> paid = c->read(cartProvider).earlierAttempt;
      if (c->read(posOrderTypesProvider).hasActiveDraft() || (paid && !paid->mayBeStoredAs.isEmpty())) {
        c->notifier(cartProvider).voidOrder();
      }
      c->notifier(posOrderTypesProvider).selectTable(table);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && view->isMounted()) {
    view->showNotification(ApiJson::messageFor(failure), PosNotificationKind::error);
  }
}

}  // namespace orvo
