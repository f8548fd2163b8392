#pragma once

// What a cached product is completed with when it is read or written: the full add-on groups of the
// scope's add-on catalogue and the VAT rate of the scope's cached tax code.
#include <QHash>
#include <QString>

#include "core/models/addon_group.h"
#include "core/models/product.h"

namespace orvo {

// The cached VAT rates of a scope by tax code, each under its code and under the code in upper case.
using TaxRatesByCode = QHash<QString, double>;

// Adds one cached tax code to the map (a blank code is left out; a later code overwrites an earlier one
// under the same key).
void addTaxRate(TaxRatesByCode& rates, const QString& code, double rate);

// A product whose groups are all complete (each with options) is kept; otherwise its group ids (or the
// ids of its groups) are resolved against the catalogue, with its own groups as the second source. When
// that yields nothing, or the catalogue is empty, the product is kept.
Product hydrateProductAddons(Product product, const AddonGroupsById& catalogue);

// The product with the cached rate of its tax code (looked up trimmed, then in upper case) when that
// differs from its own by 0.0001 or more; nothing else changes.
Product applyStoredTaxDetails(Product product, const TaxRatesByCode& rates);

// Both, in that order.
Product completeProduct(Product product, const AddonGroupsById& catalogue, const TaxRatesByCode& rates);

}  // namespace orvo
