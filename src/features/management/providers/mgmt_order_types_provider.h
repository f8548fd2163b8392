#pragma once

// The branch's order types as the back office shows them (inactive ones included), each carrying this
// device's own order-type switches. Loaded from the back end on the first read when a user is signed in
// with a company and a branch; an empty list otherwise.
//
// Every change goes to the back end first; its failure reaches the caller and nothing local changes. A
// change that the back end accepted reloads the list and then resyncs the selling side's order types
// quietly, so the next sale sees it. Loads may overlap (a reload, a change, a rebuild): the answer of an
// older load never replaces the list of a newer one that has already landed.
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/models/order_type.h"
#include "core/models/order_type_payload.h"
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

  // Back end first, then refresh, then the record kept in the list even when the reload lacks it (an id
  // that is blank or "0" is never added), then the selling side's quiet sync. Returns the back end's record.
  QCoro::Task<OrderType> create(OrderTypePayload payload);
  QCoro::Task<OrderType> edit(QString id, OrderTypePayload payload);
  // Back end first, then refresh and the selling side's quiet sync.
  QCoro::Task<> enable(QString id);
  QCoro::Task<> disable(QString id);

  // Adds the record to the held list unless its trimmed id is blank or "0" or the list already holds that
  // id; the list is then sorted by sort order, then name (character codes, letter case counts).
  void ensurePresent(const OrderType& orderType);

private:
  QCoro::Task<QList<OrderType>> load(Ref ref);
  QCoro::Task<> syncPos(Ref ref);
  // Loads are numbered as they start; an answer lands only when no newer one has landed before it.
  bool takeTurn(int load);

  int loadsStarted_ = 0;
  int loadLanded_ = 0;
};

extern const AsyncNotifierProvider<MgmtOrderTypesNotifier> mgmtOrderTypesProvider;

}  // namespace orvo
