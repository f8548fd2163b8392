#pragma once

// The amounts the cart panel shows. The footer shows what the sale's invoice will carry: the invoice's
// item objects are built as checkout sends them and priced as the back end prices them, so the footer's
// subtotal, discount, tax and total are the invoice's, to the halala, and they add up:
//   subtotal − discount + tax = total.
// With a cart discount the subtotal is the amount before it (the cart discount replaces the lines' own
// discounts on the invoice) and the discount is what it takes off, excluding VAT; without one the
// subtotal is the lines' amount excluding VAT after their own discounts and no discount is shown.
// The line rows show each line's own amount including VAT as its invoice item is priced, rounded once to
// halalas (posLineAmountCents), so a line, the footer's total and the stored invoice agree.
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

#include "core/models/cart_line.h"
#include "features/pos/services/pos_line_amounts.h"

namespace orvo {

struct PosCartDisplayTotals {
  std::vector<qint64> lineCents;  // each line's total including VAT, in the order of the lines
  qint64 subtotalCents = 0;
  bool showsDiscount = false;  // the invoice carries a cart discount that takes something off
  qint64 discountCents = 0;    // 0 unless shown
  qint64 taxCents = 0;
  qint64 totalCents = 0;

  bool operator==(const PosCartDisplayTotals&) const = default;
};

PosCartDisplayTotals posCartDisplayTotals(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                                          std::optional<double> cartDiscountPercent);

// Halalas as an amount with two decimals and no currency ("12.50", "-3.05").
QString formatCents(qint64 cents);

}  // namespace orvo
