/*
 * Decides emptiness by first ruling out a filter, an error and a running sync, then looking at the
 * loaded list.
 */
#include "features/pos/widgets/pos_catalog_empty.h"

namespace orvo {

bool isPosCatalogEmpty(const AsyncValue<PosProductList>& products, const QString& searchText,
                       const std::optional<QString>& selectedCategoryId, const PosCatalogSyncState& sync) {
  if (selectedCategoryId.has_value() || !searchText.trimmed().isEmpty()) return false;
  if (products.hasError() || sync.isSyncing) return false;
  if (products.hasValue() && products.value().empty()) return true;
  if (products.isLoading() || !sync.lastSyncedAt.has_value()) return false;
  // Without a value, the catalogue counts as empty only when nothing is loading and a sync time is
  // known.
  return !products.hasValue() || products.value().empty();
}

}  // namespace orvo
