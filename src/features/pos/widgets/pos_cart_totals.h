#pragma once

// The amounts the cart panel shows, under one rounding rule so that what the cashier reads adds up:
// every amount is rounded once to whole halalas (halves away from zero), the total is the rounded line
// amounts less the rounded cart discount, the tax is the lines' VAT reduced in proportion to the cart
// discount, and the subtotal is what is left of the total once the tax is taken out and the discount
// put back. So, to the halala:
//   Σ line amounts − discount = total      and      subtotal − discount + tax = total.
// Without a cart discount the subtotal is the lines' amount excluding VAT.
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

#include "core/models/cart_line.h"

namespace orvo {

struct PosCartDisplayTotals {
  std::vector<qint64> lineCents;  // each line's total including VAT, in the order of the lines
  qint64 linesCents = 0;          // their sum
  qint64 subtotalCents = 0;
  qint64 discountCents = 0;  // the cart discount (at most the lines' sum)
  qint64 taxCents = 0;
  qint64 totalCents = 0;

  bool operator==(const PosCartDisplayTotals&) const = default;
};

PosCartDisplayTotals posCartDisplayTotals(const QList<CartLine>& lines, double cartDiscount);

// Halalas as an amount with two decimals and no currency ("12.50", "-3.05").
QString formatCents(qint64 cents);

}  // namespace orvo
