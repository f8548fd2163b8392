#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

#include "core/models/product_packaging.h"

namespace orvo {

// The packaging to sell: the matched one (id at least 1), else the first base unit, else the
// first packaging. With `onlyFulfillable` (strict stock), a packaging that cannot be fulfilled is
// passed over at every step. Absent when nothing qualifies.
std::optional<ProductPackaging> resolvePreferredPackaging(const std::optional<ProductPackaging>& matched,
                                                          const std::vector<ProductPackaging>& packagings,
                                                          bool onlyFulfillable);

// The packagings after selling `quantity` units of packaging `soldPackagingId`: every tracked stock
// is reduced by the sold base quantity expressed in its own units (never below 0), and a packaging
// can be fulfilled while at least one unit is left. A factor that is not above 0 counts as 1. The
// list comes back unchanged for an unknown packaging, a quantity not above 0 or untracked stock.
std::vector<ProductPackaging> deductPackagingAvailability(const std::vector<ProductPackaging>& packagings,
                                                          qint64 soldPackagingId, double quantity);

}  // namespace orvo
