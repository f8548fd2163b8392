#pragma once

// The twenty newest cashier sessions of each branch in the catalogue cache, stored as the back end sent
// them (beside the columns they are ordered by) and read back the same way.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/database/catalog_scope.h"
#include "core/models/cashier_session.h"

namespace orvo {

class CashierSessionsApi;
class PosCatalogDatabase;

class PosCashierSessionsRepository {
public:
  static constexpr int kLimit = 20;

  explicit PosCashierSessionsRepository(std::shared_ptr<PosCatalogDatabase> database)
      : database_(std::move(database)) {}

  // Replaces the scope's sessions with the back end's first page of twenty, in one transaction after the
  // fetch; a failed fetch changes nothing.
  QCoro::Task<> syncFromApi(std::shared_ptr<CashierSessionsApi> sessions, CatalogScope scope);
  // Writes the session (nothing for one without an id), then trims the scope to the twenty newest by
  // opening; a failure while trimming reaches the caller after the session was written.
  QCoro::Task<> upsertSession(CatalogScope scope, CashierSession session);
  // The twenty newest by opening; sessions without an opening come last.
  QCoro::Task<std::vector<CashierSession>> getSessions(CatalogScope scope);

private:
  std::shared_ptr<PosCatalogDatabase> database_;
};

}  // namespace orvo
