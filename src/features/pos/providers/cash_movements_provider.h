#pragma once

// The pay-ins and pay-outs of the cashier session open on this terminal. Built again whenever the session
// state changes; the cash-movement panels invalidate it after they change a movement.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/cash_movement.h"
#include "core/providers/tenant_scope.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

class ProviderContainer;

class CashMovementsNotifier : public AsyncNotifier<QList<CashMovement>> {
public:
  // With an open session whose id is above 0: the movements the session record carries, else the back
  // end's list for it (a failure is the provider's error until it is built again). Otherwise empty.
  QCoro::Task<QList<CashMovement>> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<CashMovementsNotifier> cashMovementsProvider;

// Records a pay-in or pay-out ("pay_in", "pay_out") of the session under its own idempotency key, its record
// kept on the device until its fate is known (pos_money_requests.h). A movement of the session whose answer
// never came is settled first: sent again as it was under its key where the back end keeps keys, else the
// session's movements are read and the cashier, shown them, says whether to send it again; the new one is not
// sent then. Completes only when this movement was recorded now; otherwise throws ApiException with what the
// cashier is told (the back end's refusal, a movement that may have been saved, what became of the earlier
// one).
QCoro::Task<void> addCashMovement(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                  QString sessionId, std::optional<QString> note, QString type, double amount);

}  // namespace orvo
