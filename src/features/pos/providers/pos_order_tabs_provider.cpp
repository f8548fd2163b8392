/*
 * Swaps whole orders between the live providers and the snapshots stored in the tabs.
 * captureLive() reads the cart, order type, customer, waiter and custom fields into a snapshot,
 * and applySnapshot() writes one back over them. While a tab is active its stored snapshot can lag
 * behind the cart, so an operation that leaves a live order worth keeping has to call
 * captureActiveTab() before it applies another. State copied before that capture is out of date
 * and must be read again. The functions at the end turn the tabs into rows of text for closing a
 * session.
 */
#include "features/pos/providers/pos_order_tabs_provider.h"

#include <QStringList>

#include <cmath>

#include "core/settings/providers/app_settings_notifier.h"
#include "core/utils/money.h"
#include "features/pos/checkout/pos_invoice_body.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/customers_providers.h"
#include "features/pos/providers/pos_catalog_session_key.h"
#include "features/pos/providers/pos_custom_fields_providers.h"
#include "features/pos/providers/pos_order_switch_defaults.h"
#include "features/pos/providers/pos_order_types_provider.h"
#include "features/pos/providers/pos_waiters_providers.h"
#include "features/pos/providers/watch_distinct.h"
#include "platform/async/clock.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

PosOrderTabSnapshot emptyOrderTabSnapshot() {
  PosOrderTabSnapshot snapshot;
  // Each empty order gets its own key, because changeParkedOrder() finds orders by it and two
  // orders sharing one would both be changed.
  snapshot.kitchenKey = nextCartKitchenKey();
  return snapshot;
}

std::optional<PosOrderTab> PosOrderTabsState::activeTab() const {
  for (const PosOrderTab& tab : tabs) {
    if (tab.id == activeTabId) return tab;
  }
  if (tabs.isEmpty()) return std::nullopt;
  return tabs.first();
}

QString PosOrderTabsNotifier::newTabId(const QList<PosOrderTab>& existing) const {
  // "tab-" and the time in microseconds; one microsecond later while that id is taken.
  qint64 micros = systemClock().nowMs() * 1000;
  const auto taken = [&existing](const QString& id) {
    for (const PosOrderTab& tab : existing) {
      if (tab.id == id) return true;
    }
    return false;
  };
  // The clock counts milliseconds, so two tabs opened within the same one start from the same
  // number: at millisecond 5 the first is "tab-5000" and the second "tab-5001".
  QString id = QStringLiteral("tab-") + QString::number(micros);
  while (taken(id)) id = QStringLiteral("tab-") + QString::number(++micros);
  return id;
}

PosOrderTabsState PosOrderTabsNotifier::build(Ref& ref) {
  (void)watchDistinct(ref, posCatalogSessionKeyProvider);
  // The list of existing tabs is passed in as empty because the state is still being built here
  // and cannot be asked for its tabs.
  const PosOrderTab first{newTabId({}), emptyOrderTabSnapshot()};
  return PosOrderTabsState{{first}, first.id};
}

// The counterpart of applySnapshot(): a field added to the snapshot has to be handled in both, or
// it is lost or carried into another order when tabs are switched.
PosOrderTabSnapshot PosOrderTabsNotifier::captureLive() {
  Ref ref = this->ref();
  const CartState cart = ref.read(cartProvider);
  PosOrderTabSnapshot snapshot;
  // Lines are cloned one by one, so that the stored order does not follow later edits in the cart.
  for (const CartLine& line : cart.lines) snapshot.lines.append(cloneCartLine(line));
  snapshot.lineCounter = cart.lineCounter;
  snapshot.selectedLineId = cart.selectedLineId;
  snapshot.cartDiscountPercent = cart.cartDiscountPercent;
  snapshot.cartDiscountAmount = cart.cartDiscountAmount;
  snapshot.printInvoice = cart.printInvoice;
  snapshot.printKitchen = cart.printKitchen;
  snapshot.openCashDrawer = cart.openCashDrawer;
  snapshot.kitchenKey = cart.kitchenKey;
  snapshot.earlierAttempt = cart.earlierAttempt;
  const PosOrderTypesState order = ref.read(posOrderTypesProvider);
  snapshot.orderTypeId = order.selectedOrderTypeId;
  snapshot.table = order.selectedTable;
  snapshot.draftInvoiceId = order.draftInvoiceId;
  snapshot.customer = ref.read(selectedPosCustomerProvider);
  snapshot.waiter = ref.read(selectedPosWaiterProvider);
  for (const auto& [id, value] : ref.read(posCustomFieldValuesProvider)) snapshot.customFieldValues.insert(id, value);
  return snapshot;
}

void PosOrderTabsNotifier::applySnapshot(const PosOrderTabSnapshot& stored) {
  Ref ref = this->ref();
  const PosOrderTabSnapshot snapshot = stored.copy();
  // The customer comes back first: a change of customer takes the old customer's discount off the cart and
  // puts the new one's on every line, which must happen to the order being left, not to the restored lines,
  // whose discounts (manual ones and the cart discount included) the tab keeps as they were.
  ref.notifier(selectedPosCustomerProvider).setState(snapshot.customer);
  ref.notifier(cartProvider).restoreSnapshot(snapshot);
  PosOrderTypesNotifier& orderTypes = ref.notifier(posOrderTypesProvider);
  // A snapshot without an order type leaves the current selection alone. Table and draft are
  // handed over even when there is none, so those of the order being left do not stay behind.
  if (snapshot.orderTypeId) orderTypes.selectOrderType(*snapshot.orderTypeId);
  orderTypes.selectTable(snapshot.table);
  orderTypes.setDraftInvoiceId(snapshot.draftInvoiceId);
  ref.notifier(selectedPosWaiterProvider).setState(snapshot.waiter);
  PosCustomFieldValues values;
  for (auto it = snapshot.customFieldValues.constBegin(); it != snapshot.customFieldValues.constEnd(); ++it) {
    values.emplace_back(it.key(), it.value());
  }
  ref.notifier(posCustomFieldValuesProvider).replaceAll(values);
}

void PosOrderTabsNotifier::captureActiveTab() {
  PosOrderTabsState next = state();
  const std::optional<PosOrderTab> active = next.activeTab();
  if (!active) return;
  const PosOrderTabSnapshot live = captureLive();
  for (PosOrderTab& tab : next.tabs) {
    // Compared with the id of the tab found, not with activeTabId: when activeTabId matches no
    // tab, activeTab() falls back to the first one, and the live order is stored there.
    if (tab.id == active->id) tab.snapshot = live;
  }
  setState(std::move(next));
}

void PosOrderTabsNotifier::restore(const PosOrderTabsState& tabs) {
  const std::optional<PosOrderTab> active = tabs.activeTab();
  if (!active) return;
  (void)state();  // built for the current session before its live order is replaced
  applySnapshot(active->snapshot);
  setState(tabs);
}

void PosOrderTabsNotifier::addTab() {
  // Checked before anything is captured, so at the limit the call changes nothing; openOrder()
  // recognises this by the unchanged tab count.
  if (state().tabs.size() >= kMaxTabs) return;
  captureActiveTab();
  // Read after the capture. A copy taken earlier would put the old snapshot of the previous tab
  // back at the setState below, losing its latest edits.
  PosOrderTabsState next = state();
  // A new tab's order starts with the switches the till's first order got from the print jobs.
  PosOrderTabSnapshot fresh = emptyOrderTabSnapshot();
  const PosOrderSwitchDefaults switches = PosOrderSwitchDefaults::of(ref().read(appSettingsProvider));
  fresh.printInvoice = switches.printInvoice;
  fresh.printKitchen = switches.printKitchen;
  fresh.openCashDrawer = switches.openCashDrawer;
  const PosOrderTab added{newTabId(next.tabs), fresh};
  next.tabs.append(added);
  next.activeTabId = added.id;
  applySnapshot(added.snapshot);
  setState(std::move(next));
}

bool PosOrderTabsNotifier::openOrder(const PosOrderTabSnapshot& order) {
  // Asks the live providers and not the active tab's stored snapshot, which may still be empty
  // although the cart has been filled since.
  if (captureLive().hasActiveOrder()) {
    const qsizetype before = state().tabs.size();
    if (before >= kMaxTabs) return false;
    addTab();
    if (state().tabs.size() == before) return false;
  }
  applySnapshot(order);
  // Stores what the providers now hold, so the tab's snapshot matches the order just opened and
  // its kitchen key and draft can be found there.
  captureActiveTab();
  return true;
}

void PosOrderTabsNotifier::selectTab(const QString& tabId) {
  const std::optional<PosOrderTab> active = state().activeTab();
  // Going on with the active tab would only write its own order back over itself.
  if (active && active->id == tabId) return;
  captureActiveTab();
  PosOrderTabsState next = state();
  for (const PosOrderTab& tab : next.tabs) {
    if (tab.id != tabId) continue;
    applySnapshot(tab.snapshot);
    next.activeTabId = tab.id;
    setState(std::move(next));
    // The loop must end here: the list it walks belongs to next, which has just been moved from.
    return;
  }
}

void PosOrderTabsNotifier::closeTab(const QString& tabId) {
  PosOrderTabsState next = state();
  if (next.tabs.size() <= 1) return;
  qsizetype index = -1;
  for (qsizetype i = 0; i < next.tabs.size(); ++i) {
    if (next.tabs[i].id == tabId) index = i;
  }
  if (index < 0) return;
  const std::optional<PosOrderTab> active = next.activeTab();
  // Decided before the removal, since activeTab() would afterwards fall back to the first tab and
  // hide that the active one is gone.
  const bool wasActive = active && active->id == tabId;
  next.tabs.removeAt(index);
  if (wasActive) {
    // The index is that of the removed tab: closing index 2 makes index 1 live, and closing index
    // 0 gives max(-1, 0) = 0, the tab that was second before.
    const PosOrderTab& live = next.tabs[std::max<qsizetype>(index - 1, 0)];
    next.activeTabId = live.id;
    applySnapshot(live.snapshot);
  }
  setState(std::move(next));
}

void PosOrderTabsNotifier::changeParkedOrder(const QString& kitchenKey,
                                             const std::function<void(PosOrderTabSnapshot&)>& change) {
  if (kitchenKey.isEmpty()) return;
  PosOrderTabsState next = state();
  const std::optional<PosOrderTab> active = next.activeTab();
  bool changed = false;
  for (PosOrderTab& tab : next.tabs) {
    // The active tab is skipped because its real order is in the live providers: a change to its
    // snapshot would be overwritten by the next capture.
    if ((active && tab.id == active->id) || tab.snapshot.kitchenKey != kitchenKey) continue;
    change(tab.snapshot);
    changed = true;
  }
  // Without a match no state is set, so an unknown key causes no update.
  if (changed) setState(std::move(next));
}

bool PosOrderTabsNotifier::discardDeletedDraft(const QString& draftInvoiceId) {
  const QString id = draftInvoiceId.trimmed();
  if (id.isEmpty()) return false;
  PosOrderTabsState next = state();
  const std::optional<PosOrderTab> active = next.activeTab();
  bool activeReset = false;
  std::optional<PosOrderTabSnapshot> activeSnapshot;
  // The draft id may be on the order itself or only on its table, so both are compared. Both sides
  // are trimmed, so " 42 " matches "42".
  const auto holds = [&id](const PosOrderTabSnapshot& snapshot) {
    if (snapshot.draftInvoiceId && snapshot.draftInvoiceId->trimmed() == id) return true;
    return snapshot.table && snapshot.table->draftInvoiceId && snapshot.table->draftInvoiceId->trimmed() == id;
  };
  for (PosOrderTab& tab : next.tabs) {
    if (!holds(tab.snapshot)) continue;
    // Starts from a blank snapshot and copies back only what survives, so lines, discounts,
    // customer, waiter, table, draft and custom fields are dropped, as is any field added later
    // and not copied here.
    PosOrderTabSnapshot emptied;
    emptied.printInvoice = tab.snapshot.printInvoice;
    emptied.printKitchen = tab.snapshot.printKitchen;
    emptied.openCashDrawer = tab.snapshot.openCashDrawer;
    // The emptied order starts a kitchen memory of its own, as a voided cart does: the deleted order's
    // memory would hold back the same items of the next order.
    emptied.kitchenKey = nextCartKitchenKey();
    emptied.orderTypeId = tab.snapshot.orderTypeId;
    tab.snapshot = emptied;
    if (active && tab.id == active->id) {
      activeReset = true;
      activeSnapshot = emptied;
    }
  }
  setState(std::move(next));
  // Applied from a separate copy because next has been moved away. Without this step the cart
  // would still show the deleted order, and the next capture would store it in the tab again.
  if (activeSnapshot) applySnapshot(*activeSnapshot);
  return activeReset;
}

std::vector<OrderTabCloseBlocker> buildOrderTabCloseBlockers(ProviderContainer& container) {
  PosOrderTabsNotifier& tabs = container.notifier(posOrderTabsProvider);
  // Without this capture the live tab's row would describe the order as last stored, not the one
  // on screen.
  tabs.captureActiveTab();
  const PosOrderTabsState state = container.read(posOrderTabsProvider);
  std::vector<OrderTabCloseBlocker> blockers;
  if (state.tabs.size() < 2) return blockers;
  const std::optional<PosOrderTab> active = state.activeTab();
  for (qsizetype i = 0; i < state.tabs.size(); ++i) {
    const PosOrderTab& tab = state.tabs[i];
    blockers.push_back({static_cast<int>(i + 1), active && active->id == tab.id, tab.snapshot});
  }
  return blockers;
}

QString formatOrderTabCloseBlockerTitle(const OrderTabCloseBlocker& blocker) {
  const QVariantMap args{{QStringLiteral("index"), blocker.position}};
  return blocker.isLive ? tr(QStringLiteral("pos.session.order_tabs_row_live"), args)
                        : tr(QStringLiteral("pos.session.order_tabs_row"), args);
}

QString formatOrderTabCloseBlockerDetail(const OrderTabCloseBlocker& blocker) {
  const PosOrderTabSnapshot& snapshot = blocker.snapshot;
  if (!snapshot.hasActiveOrder()) return tr(QStringLiteral("pos.session.order_tabs_row_empty"));
  QStringList parts;
  qint64 items = 0;
  // Each line is rounded up before adding, so weighed goods count as whole items: quantities 0.5
  // and 1.2 give 1 + 2 = 3. When the sum is 0, both the count and the total are left out.
  for (const CartLine& line : snapshot.lines) items += static_cast<qint64>(std::ceil(line.quantity));
  if (items > 0) {
    parts << tr(QStringLiteral("pos.session.order_tabs_items"), {{QStringLiteral("count"), items}});
    parts << formatSar(cartAmountDue(snapshot.lines, snapshot.cartDiscountAmount, snapshot.cartDiscountPercent));
  }
  if (snapshot.table && !snapshot.table->name.trimmed().isEmpty()) {
    parts << tr(QStringLiteral("pos.session.order_tabs_table"), {{QStringLiteral("table"), snapshot.table->name.trimmed()}});
  }
  if (snapshot.draftInvoiceId && !snapshot.draftInvoiceId->trimmed().isEmpty()) {
    parts << tr(QStringLiteral("pos.session.order_tabs_draft"));
  }
  if (snapshot.customer && !snapshot.customer->name.trimmed().isEmpty()) parts << snapshot.customer->name.trimmed();
  // Reached when the order counts as active through something not listed above, or when the names
  // it has are blank.
  if (parts.isEmpty()) return tr(QStringLiteral("pos.session.order_tabs_row_active"));
  return parts.join(QStringLiteral(" · "));
}

const NotifierProvider<PosOrderTabsNotifier> posOrderTabsProvider{{.name = QStringLiteral("posOrderTabsProvider")}};

}  // namespace orvo
