#pragma once

// The packaging picker: when a product sold in several packagings (a piece, a box) is added, the cashier
// picks the selling unit. A single packaging needs no dialog; under strict stock a packaging that cannot be
// fulfilled is shown dimmed and cannot be chosen.
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "core/models/product.h"
#include "core/models/product_packaging.h"

namespace orvo {

// The detail line of a packaging row: available quantity, unavailable or fractional, joined by " · ".
QString packagingMetaLine(const ProductPackaging& packaging, bool strictStock);
// The price shown: what a unit of the packaging is charged, VAT included, to the halala (its sale price with
// VAT, or its sale price with the product's VAT when it has none: 16.20 before VAT at 15 % shows 18.63).
double packagingShownPrice(const Product& product, const ProductPackaging& packaging);

QCoro::Task<std::optional<ProductPackaging>> showPosPackagingPickerDialog(const QWidget* context,
                                                                         std::vector<ProductPackaging> packagings,
                                                                         Product product, bool strictStock);

}  // namespace orvo
