/*
 * Chooses which packaging of a product to sell and works out the stock left after a sale. Both
 * functions return new values and leave their arguments alone. Amounts in different packagings are
 * related through the base unit, using each packaging's conversion factor.
 */
#include "core/models/packaging_stock.h"

#include <algorithm>

namespace orvo {
namespace {

double usableFactor(const ProductPackaging& p) { return p.conversionFactor > 0 ? p.conversionFactor : 1.0; }

}  // namespace

std::optional<ProductPackaging> resolvePreferredPackaging(const std::optional<ProductPackaging>& matched,
                                                          const std::vector<ProductPackaging>& packagings,
                                                          bool onlyFulfillable) {
  const auto qualifies = [onlyFulfillable](const ProductPackaging& p) { return !onlyFulfillable || p.canFulfill; };
  if (matched && matched->id >= 1 && qualifies(*matched)) return matched;
  for (const ProductPackaging& p : packagings)
    if (p.isBase && qualifies(p)) return p;
  for (const ProductPackaging& p : packagings)
    if (qualifies(p)) return p;
  return std::nullopt;
}

std::vector<ProductPackaging> deductPackagingAvailability(const std::vector<ProductPackaging>& packagings,
                                                          qint64 soldPackagingId, double quantity) {
  // Written as a negated comparison so that a quantity that is not a number is turned away too.
  if (packagings.empty() || soldPackagingId <= 0 || !(quantity > 0)) return packagings;
  const auto sold = std::find_if(packagings.begin(), packagings.end(),
                                 [soldPackagingId](const ProductPackaging& p) { return p.id == soldPackagingId; });
  if (sold == packagings.end()) return packagings;
  const bool anyTracked = std::any_of(packagings.begin(), packagings.end(),
                                      [](const ProductPackaging& p) { return p.availableQuantity.has_value(); });
  if (!anyTracked) return packagings;

  const double soldBase = quantity * usableFactor(*sold);
  std::vector<ProductPackaging> result;
  result.reserve(packagings.size());
  for (const ProductPackaging& p : packagings) {
    if (!p.availableQuantity) {
      result.push_back(p);
      continue;
    }
    // Selling 2 boxes of factor 12 takes 24 base units; a packaging of factor 6 with 10 in stock
    // loses 4 and keeps 6.
    const double left = std::max(0.0, *p.availableQuantity - soldBase / usableFactor(p));
    // The tiny margin keeps a packaging fulfillable when rounding leaves its count just under 1.
    result.push_back(p.copyWith(left, left + 0.000000001 >= 1));
  }
  return result;
}

}  // namespace orvo
