/*
 * Binds the catalogue cache and its repositories to the provider graph. Both repositories take the
 * database from the same provider, so an override of that provider reaches them and the sign-out
 * cleaner alike.
 */
#include "core/providers/catalog_cache_providers.h"

#include "core/database/pos_catalog_database.h"
#include "core/repositories/pos_cashier_sessions_repository.h"
#include "core/repositories/pos_customers_repository.h"

namespace orvo {

// Ref is taken by value because the coroutine keeps its parameters in its own frame across the
// suspension, where a reference could outlast the caller's object.
QCoro::Task<> clearCatalogCacheOnSignOut(Ref ref) { co_await ref.read(posCatalogDatabaseProvider)->clearAllData(); }

}  // namespace orvo

namespace orvo::providers {

std::shared_ptr<PosCatalogDatabase> buildPosCatalogDatabase(Ref&) { return PosCatalogDatabase::instance(); }

std::shared_ptr<PosCustomersRepository> buildPosCustomersRepository(Ref& ref) {
  // Read, not watched: a later rebuild of the database provider leaves this repository on the
  // database it was given.
  return std::make_shared<PosCustomersRepository>(ref.read(posCatalogDatabaseProvider));
}

std::shared_ptr<PosCashierSessionsRepository> buildPosCashierSessionsRepository(Ref& ref) {
  return std::make_shared<PosCashierSessionsRepository>(ref.read(posCatalogDatabaseProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<PosCatalogDatabase>> posCatalogDatabaseProvider{
    providers::buildPosCatalogDatabase, {.name = QStringLiteral("posCatalogDatabaseProvider")}};
const Provider<std::shared_ptr<PosCustomersRepository>> posCustomersRepositoryProvider{
    providers::buildPosCustomersRepository, {.name = QStringLiteral("posCustomersRepositoryProvider")}};
const Provider<std::shared_ptr<PosCashierSessionsRepository>> posCashierSessionsRepositoryProvider{
    providers::buildPosCashierSessionsRepository, {.name = QStringLiteral("posCashierSessionsRepositoryProvider")}};

}  // namespace orvo
