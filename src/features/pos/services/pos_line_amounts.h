#pragma once

// A cart line's amounts as the cashier sees them: as the line's invoice item is priced (the item checkout
// sends for the line, alone, priced as the back end prices it: its price without VAT to six decimals, its
// add-ons, quantity, own discount and VAT rate), rounded once to halalas. The line's row, the add-on sheet's
// total, the cart's footer and the stored invoice then agree: a product at 12.50 with VAT (its price without
// VAT 10.869565) with an add-on of 2.50 before VAT is 15.37 everywhere (13.369565 + 15 % = 15.37499975), not
// 15.38 on the row from 12.50 + 2.875 while the invoice holds 15.37.
#include <QtGlobal>

#include "core/models/cart_line.h"

namespace orvo {

// The line's amount including VAT, after its own discount, in halalas.
qint64 posLineAmountCents(const CartLine& line);
// One unit of the line before any discount (a litre, on a fuel line), in halalas: the unit price a row shows
// beside the quantity.
qint64 posLineUnitCents(const CartLine& line);

}  // namespace orvo
