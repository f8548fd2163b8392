#include "core/providers/catalog_cache_providers.h"

#include "core/database/pos_catalog_database.h"

namespace orvo {

QCoro::Task<> clearCatalogCacheOnSignOut(Ref ref) { co_await ref.read(posCatalogDatabaseProvider)->clearAllData(); }

}  // namespace orvo

namespace orvo::providers {

PosCatalogDatabase* buildPosCatalogDatabase(Ref&) { return &PosCatalogDatabase::instance(); }

}  // namespace orvo::providers
