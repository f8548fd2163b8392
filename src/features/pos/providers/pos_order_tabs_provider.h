#pragma once

// Up to ten open orders side by side. Only one order is live at a time: the cart, the order type with its
// table and draft, the sale's customer, waiter and custom-field values describe the active tab; every
// other tab keeps a snapshot of them. Switching tabs stores the live order into the active tab and puts
// the chosen tab's snapshot back into those providers.
//
// The tabs belong to the signed-in user in the selected company and branch: when any of them changes the
// tabs start afresh with one empty tab, so no order of another tenant is ever restored.
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/models/pos_order_tab.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct PosOrderTabsState {
  QList<PosOrderTab> tabs;  // in the order they were opened
  QString activeTabId;

  // The tab named active, else the first tab; none without tabs.
  std::optional<PosOrderTab> activeTab() const;

  bool operator==(const PosOrderTabsState&) const = default;
};

class PosOrderTabsNotifier : public Notifier<PosOrderTabsState> {
public:
  static constexpr int kMaxTabs = 10;

  // One empty tab, active; again whenever the session key changes.
  PosOrderTabsState build(Ref& ref) override;

  // With fewer than ten tabs: stores the live order, opens an empty tab and makes it live. The new order's
  // receipt, kitchen-ticket and drawer switches are the ones the print jobs give a fresh order.
  void addTab();
  // Stores the live order, then makes the tab live (an unknown id leaves only the stored order). The
  // active tab's id does nothing.
  void selectTab(const QString& tabId);
  // Removes the tab (never the last one); a removed live tab's order is dropped and the tab before it (the
  // new first tab when it was the first) becomes live.
  void closeTab(const QString& tabId);
  // Stores the live order into the active tab.
  void captureActiveTab();
  // Makes the order live in a tab of its own: the live tab when it holds no order, else a new tab (the
  // live order stored first). False, with nothing changed, when every tab is in use.
  bool openOrder(const PosOrderTabSnapshot& order);
  // The tabs become these (kept across a sign-in) and the active tab's order is made live.
  void restore(const PosOrderTabsState& tabs);
  // Empties every tab that holds the draft (by the order's or its table's draft id), keeping its switches
  // and order type; true when the live tab was one of them (the live order is emptied too).
  bool discardDeletedDraft(const QString& draftInvoiceId);

  // Changes the parked order (not the live one) whose kitchen key is `kitchenKey`; nothing without one.
  void changeParkedOrder(const QString& kitchenKey, const std::function<void(PosOrderTabSnapshot&)>& change);

private:
  PosOrderTabSnapshot captureLive();
  void applySnapshot(const PosOrderTabSnapshot& snapshot);
  QString newTabId(const QList<PosOrderTab>& existing) const;
};

extern const NotifierProvider<PosOrderTabsNotifier> posOrderTabsProvider;

// A snapshot with nothing in it (receipt and drawer switches on, kitchen switch off) and a kitchen memory
// key of its own, as a fresh cart has.
PosOrderTabSnapshot emptyOrderTabSnapshot();

// A tab that keeps the session from closing.
struct OrderTabCloseBlocker {
  int position = 0;  // 1-based, in tab order
  bool isLive = false;
  PosOrderTabSnapshot snapshot;

  bool operator==(const OrderTabCloseBlocker&) const = default;
};

// Stores the live order; then, with two tabs or more, one blocker per tab in tab order (empty ones too);
// none with a single tab.
std::vector<OrderTabCloseBlocker> buildOrderTabCloseBlockers(ProviderContainer& container);
// "pos.session.order_tabs_row_live" for the live tab, else "pos.session.order_tabs_row", with "index".
QString formatOrderTabCloseBlockerTitle(const OrderTabCloseBlocker& blocker);
// The empty-row text for a tab without an order; else its items and total, table, draft and customer
// joined by " · " (the active-order text when none of these is known).
QString formatOrderTabCloseBlockerDetail(const OrderTabCloseBlocker& blocker);

}  // namespace orvo
