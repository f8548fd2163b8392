#pragma once

// What the classic toolbar and the modern top bar show of the order being taken, read one way for both:
// the waiter (the chosen one's name, else the title the settings give the role), the order type with its
// icon, the table, the two reprints while they run, and which button bar actions can act.
#include <QSet>
#include <QString>

#include <optional>

#include "core/models/pos_waiter.h"
#include "core/settings/models/app_settings.h"
#include "core/settings/providers/app_settings_notifier.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/screens/pos_selling_actions.h"
#include "features/pos/widgets/pos_icons.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

// The chosen waiter's name in the language shown, else the role's title from the settings.
QString posWaiterLabel(const AppSettings& settings, const std::optional<PosWaiter>& waiter);

// Whether some "receipt" job opens the cash drawer (enabled or not). Not the drawer switch a new order
// starts with: that one follows the first receipt job only (receiptJobDrawerOption).
bool anyReceiptJobOpensDrawer(const AppSettings& settings);

// The button bar actions of the settings that can act: the two reprints need their print job on, and the
// drawer needs a receipt job that opens it and a user who may sell (the drawer holds the takings).
QSet<QString> posEnabledToolbarActions(const AppSettings& settings, bool maySell);

// Fills the fields both toolbars' inputs have under the same names: the waiter, the order type, the table
// and the reprints in progress.
template <typename Inputs>
void fillPosToolbarOrderInputs(Inputs& in, ProviderContainer& container, const PosSellingActions& actions) {
  const PosOrderTypesState orderTypes = container.read(posOrderTypesProvider);
  const std::optional<PosWaiter> waiter = container.read(selectedPosWaiterProvider);
  in.waiterLabel = posWaiterLabel(container.read(appSettingsProvider), waiter);
  in.hasWaiter = waiter.has_value();
  in.lastOrderBusy = actions.printingLastOrder();
  in.lastKotBusy = actions.printingLastKot();
  in.hasOrderTypes = !orderTypes.activeOrderTypes().isEmpty();
  if (in.hasOrderTypes) {
    in.orderTypeLabel = orderTypes.toolbarOrderTypeLabel();
    in.orderTypeIcon = lineIconOf(orderTypeIcon(orderTypes.selectedOrderType()));
  }
  in.showTableButton = orderTypes.showTableButton();
  if (orderTypes.selectedTable) in.tableLabel = orderTypes.selectedTable->name;
  in.hasTable = orderTypes.selectedTable.has_value();
}

}  // namespace orvo
