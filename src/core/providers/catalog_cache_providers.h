#pragma once

// The catalogue cache and the repositories built over it. None of them holds tenant data of its own:
// every operation is given its company and branch, so none is tenant-scoped, and each lives from its
// first read to the end of the run.
#include <qcoro/qcorotask.h>

#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class PosCashierSessionsRepository;
class PosCatalogDatabase;
class PosCustomersRepository;

namespace providers {
std::shared_ptr<PosCatalogDatabase> buildPosCatalogDatabase(Ref& ref);
std::shared_ptr<PosCustomersRepository> buildPosCustomersRepository(Ref& ref);
std::shared_ptr<PosCashierSessionsRepository> buildPosCashierSessionsRepository(Ref& ref);
}  // namespace providers

// The process-wide catalogue cache (PosCatalogDatabase::instance()); tests put one in a temporary folder.
// Shared: a repository built over it keeps it for as long as its calls need it, even when this provider or
// its container is disposed first.
extern const Provider<std::shared_ptr<PosCatalogDatabase>> posCatalogDatabaseProvider;

extern const Provider<std::shared_ptr<PosCustomersRepository>> posCustomersRepositoryProvider;

extern const Provider<std::shared_ptr<PosCashierSessionsRepository>> posCashierSessionsRepositoryProvider;

// The sign-out cleaner of the cache: empties every cache table of every company and branch.
QCoro::Task<> clearCatalogCacheOnSignOut(Ref ref);

}  // namespace orvo
