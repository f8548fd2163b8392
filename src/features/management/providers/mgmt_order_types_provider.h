#pragma once

// The branch's order types as the back office shows them (inactive ones included), each carrying this
// device's own order-type switches. Loaded from the back end on the first read when a user is signed in
// with a company and a branch; an empty list otherwise.
#include <QList>

#include <qcoro/qcorotask.h>

#include "core/models/order_type.h"
#include "core/providers/tenant_scope.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

class MgmtOrderTypesNotifier : public AsyncNotifier<QList<OrderType>> {
public:
  // Watches sessionStorageProvider.
  QCoro::Task<QList<OrderType>> build(Ref& ref) override;
  // Fetches the list again without showing loading (the previous list stays meanwhile); the state becomes
  // the list or the failure. Never throws.
  QCoro::Task<> refresh();

private:
  QCoro::Task<QList<OrderType>> load(Ref ref);
};

extern const AsyncNotifierProvider<MgmtOrderTypesNotifier> mgmtOrderTypesProvider;

}  // namespace orvo
