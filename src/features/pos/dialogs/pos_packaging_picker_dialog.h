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
// The price shown: the sale price including VAT when above 0, else the sale price.
double packagingShownPrice(const ProductPackaging& packaging);

QCoro::Task<std::optional<ProductPackaging>> showPosPackagingPickerDialog(const QWidget* context,
                                                                         std::vector<ProductPackaging> packagings,
                                                                         Product product, bool strictStock);

}  // namespace orvo
