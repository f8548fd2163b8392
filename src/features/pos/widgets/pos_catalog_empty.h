#pragma once

// When the branch's catalogue counts as empty on the selling screens (classic, modern, phone and
// filling-station alike): nothing is selected or searched, no sync runs, and the products loaded (or
// last loaded) are none.
#include <QString>

#include <optional>
#include <vector>

#include "core/models/product.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "platform/reactive/async_value.h"

namespace orvo {

bool isPosCatalogEmpty(const AsyncValue<PosProductList>& products, const QString& searchText,
                       const std::optional<QString>& selectedCategoryId, const PosCatalogSyncState& sync);

}  // namespace orvo
