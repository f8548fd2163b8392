/*
 * Completes a product from two cached sources, the add-on catalogue and the tax rates by code. The
 * two steps are independent, and each hands the product back as it came when its source has
 * nothing better to offer.
 */
#include "core/repositories/product_completion.h"

#include <algorithm>
#include <cmath>

#include "core/models/addon_group_hydration.h"

namespace orvo {

void addTaxRate(TaxRatesByCode& rates, const QString& code, double rate) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return;
  // Stored twice so lookups can forgive case: " vat15 " goes in as "vat15" and "VAT15", and a
  // product coded "Vat15" misses the first but finds the second.
  rates.insert(trimmed, rate);
  rates.insert(trimmed.toUpper(), rate);
}

Product hydrateProductAddons(Product product, const AddonGroupsById& catalogue) {
  if (catalogue.empty()) return product;
  // Also true for a product without groups, hence the emptiness test below: such a product may
  // still list ids to resolve.
  const bool allComplete =
      std::all_of(product.addonGroups.begin(), product.addonGroups.end(),
                  [](const AddonGroup& group) { return !group.options.empty(); });
  if (!product.addonGroups.empty() && allComplete) return product;

  std::vector<qint64> ids = product.addonGroupIds;
  if (ids.empty()) {
    for (const AddonGroup& group : product.addonGroups) ids.push_back(group.id);
  }
  std::vector<AddonGroup> resolved = hydrateAddonGroups(catalogue, ids, product.addonGroups);
  if (resolved.empty()) return product;

  std::vector<qint64> resolvedIds;
  resolvedIds.reserve(resolved.size());
  // The ids are rebuilt from the resolved groups, so both lists agree in content and order.
  for (const AddonGroup& group : resolved) resolvedIds.push_back(group.id);
  product.addonGroups = std::move(resolved);
  product.addonGroupIds = std::move(resolvedIds);
  return product;
}

Product applyStoredTaxDetails(Product product, const TaxRatesByCode& rates) {
  const QString code = product.taxCode.trimmed();
  if (code.isEmpty() || rates.isEmpty()) return product;
  auto found = rates.constFind(code);
  if (found == rates.constEnd()) found = rates.constFind(code.toUpper());
  if (found == rates.constEnd()) return product;
  // Differences this small count as rounding: 15 and 15.00005 are the same rate.
  if (std::abs(*found - product.vatRate) < 0.0001) return product;
  product.vatRate = *found;
  return product;
}

Product completeProduct(Product product, const AddonGroupsById& catalogue, const TaxRatesByCode& rates) {
  return applyStoredTaxDetails(hydrateProductAddons(std::move(product), catalogue), rates);
}

}  // namespace orvo
