#pragma once

// The branch's waiters in the catalogue cache.
// Replacing a scope's list runs in one transaction (delete the scope's rows, insert the new ones, stamp
// the scope); reads come in the list's own order. Database failures reach the caller, and a failed
// transaction leaves the scope's previous rows as they were.
#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/pos_waiter.h"

namespace orvo {

class PosCatalogDatabase;
class WaitersApi;

class PosWaitersRepository {
public:
  // A waiter's new place in the list.
  struct SortOrder {
    QString id;
    qint64 sortOrder = 0;
  };

  explicit PosWaitersRepository(std::shared_ptr<PosCatalogDatabase> database) : database_(std::move(database)) {}

  // Fetches the branch's waiters (disabled ones too with `withDisabled`) and replaces the scope's list,
  // stamped with the instant taken before the fetch. A failed fetch changes nothing, the stamp included
  // (the scope does not count as cached), and is passed on.
  QCoro::Task<> syncFromApi(std::shared_ptr<WaitersApi> waiters, CatalogScope scope, bool withDisabled = false);
  // Stamps the scope with the current instant, leaving its waiters as they are.
  QCoro::Task<> markSyncAttempted(CatalogScope scope);
  QCoro::Task<bool> hasCache(CatalogScope scope);
  // By sort order, then name; the active ones only unless `activeOnly` is false.
  QCoro::Task<std::vector<PosWaiter>> getWaiters(CatalogScope scope, bool activeOnly = true);
  QCoro::Task<> upsertWaiter(CatalogScope scope, PosWaiter waiter);
  // Sets the sort order of each listed waiter, in one transaction; unknown ids change nothing.
  QCoro::Task<> updateSortOrders(CatalogScope scope, std::vector<SortOrder> orders);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo
