#pragma once

// The open orders of a session the program ended by itself (the back end refused its token, so the
// sign-in form came back with the notice of sign_in_notice.h): the order tabs, with the live order stored
// in its tab, kept in memory under the session key (user, company and branch) of that session.
//
// When the next workspace is ready (the workspace bootstrap), the same user in the same company and branch
// gets them back: the tabs, and the active tab's order live again with its order type, table, customer and
// waiter. Anyone else starts with one empty tab, and the kept orders are dropped. They are given back once
// and never written to disk.
#include <QString>

#include <optional>

#include "features/pos/providers/pos_order_tabs_provider.h"
#include "platform/reactive/notifier.h"
#include "platform/reactive/notifier_provider.h"

namespace orvo {

struct PosEndedSessionOrders {
  QString sessionKey;
  PosOrderTabsState tabs;

  bool operator==(const PosEndedSessionOrders&) const = default;
};

class PosEndedSessionOrdersNotifier : public Notifier<std::optional<PosEndedSessionOrders>> {
public:
  // Nothing kept; from then on the orders are kept whenever the notice of an ended session is shown.
  std::optional<PosEndedSessionOrders> build(Ref& ref) override;

  // Keeps the current tabs under the current session key; without a session key nothing is kept.
  void keep();
  // The workspace of `sessionKey` is ready: orders kept under that key become the tabs again (true);
  // orders kept under another key are dropped (false). Either way nothing stays kept.
  bool restoreInto(const std::optional<QString>& sessionKey);
};

// Not tenant-scoped: it outlives the sign-out that resets the tenant's state.
extern const NotifierProvider<PosEndedSessionOrdersNotifier> posEndedSessionOrdersProvider;

}  // namespace orvo
