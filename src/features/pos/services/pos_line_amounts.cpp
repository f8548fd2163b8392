/*
 * Prices a cart line by passing it alone through the invoice calculation, with no cart discount.
 */
#include "features/pos/services/pos_line_amounts.h"

#include <optional>

#include "features/pos/checkout/pos_invoice_body.h"

namespace orvo {

qint64 posLineAmountCents(const CartLine& line) {
  return cartInvoiceAmounts({line}, std::nullopt, std::nullopt).totalCents;
}

qint64 posLineUnitCents(const CartLine& line) {
  // Works on a copy, so the caller's line keeps its quantity and discount.
  CartLine unit = line.copyWith({.quantity = 1.0, .clearDiscount = true});
  unit.fuelTargetAmountInclVat.reset();
  return posLineAmountCents(unit);
}

}  // namespace orvo
