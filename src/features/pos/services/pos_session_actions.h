#pragma once

// The cashier-session flows every selling screen runs from its toolbar, side menu or header: open the
// session of this device's terminal, close it, and show its summary. Each flow checks the session state,
// asks the passcode where the settings require it, opens its dialogs over the calling view, reports the
// outcome in a toast and completes when it has ended; none of them fails (what goes wrong is a toast).
// The session itself is opened, closed and reloaded by posSessionProvider.
//
// The screens reach the flows through posSessionActionsProvider:
//
//   auto actions = container.read(posSessionActionsProvider);
//   auto flow = actions->openSession(posViewContextOf(this), container, /*modern=*/false);
//   co_await std::move(flow);
//
// `modern` only picks the look of every dialog the flow opens (the passcode pad included).
#include <qcoro/qcorotask.h>

#include <memory>

#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

class ProviderContainer;

class PosSessionActions {
public:
  virtual ~PosSessionActions() = default;

  // Without a terminal: the toast "pos.session.register_terminal_first" and the settings page at its
  // terminal section, going on only when a terminal is known once it is closed. Nothing more when a
  // session is open already. Then the open-session passcode, the open-session dialog (opening cash and
  // shift) and "pos.session.opened_success".
  virtual QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                    bool modern = false) = 0;
  // Only with an open session: the order-tabs dialog while two or more tabs are open; the red toast of
  // a cart with lines or an order continuing a draft; else the close-session passcode and the
  // close-session dialog (counted cash). A close the back end refuses for open invoices lists them to
  // release, pay or close anyway; after a payment there the next close asks for the counted cash again
  // (the payment may have put cash in the drawer). A closed session is told in a toast (amber when its summary did not
  // print) and signs the user out when the settings ask for it.
  virtual QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                     bool modern = false) = 0;
  // Without an open session the toast "pos.session.open_first"; else the view-session passcode and the
  // session summary with its cash movements, until it is closed.
  virtual QCoro::Task<> showSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                    bool modern = false) = 0;
};

// Stands in until the session dialogs are plugged in: every flow ends at once without touching the
// session, and says so in the log.
class PendingSessionActions final : public PosSessionActions {
public:
  QCoro::Task<> openSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                            bool modern = false) override;
  QCoro::Task<> closeSession(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                             bool modern = false) override;
  QCoro::Task<> showSummary(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                            bool modern = false) override;
};

extern const Provider<std::shared_ptr<PosSessionActions>> posSessionActionsProvider;

}  // namespace orvo
