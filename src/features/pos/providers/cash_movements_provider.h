#pragma once

// The pay-ins and pay-outs of the cashier session open on this terminal. Built again whenever the session
// state changes; the cash-movement panels invalidate it after they change a movement.
#include <QList>

#include <qcoro/qcorotask.h>

#include "core/models/cash_movement.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

class CashMovementsNotifier : public AsyncNotifier<QList<CashMovement>> {
public:
  // With an open session whose id is above 0: the movements the session record carries, else the back
  // end's list for it (a failure is the provider's error until it is built again). Otherwise empty.
  QCoro::Task<QList<CashMovement>> build(Ref& ref) override;
};

extern const AsyncNotifierProvider<CashMovementsNotifier> cashMovementsProvider;

}  // namespace orvo
