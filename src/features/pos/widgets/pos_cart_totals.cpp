/*
 * Prices the same cart lines twice: line by line for the rows, and together with the cart discount
 * as one invoice for the footer, whose figures all come from that single result.
 */
#include "features/pos/widgets/pos_cart_totals.h"

#include <cstdlib>

#include "core/utils/invoice_amounts.h"
#include "core/utils/money.h"
#include "features/pos/checkout/pos_invoice_body.h"

namespace orvo {

PosCartDisplayTotals posCartDisplayTotals(const QList<CartLine>& lines, std::optional<double> cartDiscountAmount,
                                          std::optional<double> cartDiscountPercent) {
  PosCartDisplayTotals out;
  for (const CartLine& line : lines) out.lineCents.push_back(posLineAmountCents(line));
  const InvoiceAmounts invoice = cartInvoiceAmounts(lines, cartDiscountAmount, cartDiscountPercent);
  // Both tests must hold: a discount that comes to zero cents is not shown, and the subtotal is
  // then taken from subtotalCents.
  out.showsDiscount = invoiceCartDiscountPercent(lines, cartDiscountAmount, cartDiscountPercent) > 0 &&
                      invoice.discountCents > 0;
  out.subtotalCents = out.showsDiscount ? invoice.beforeDiscountCents : invoice.subtotalCents;
  out.discountCents = out.showsDiscount ? invoice.discountCents : 0;
  out.taxCents = invoice.vatCents;
  out.totalCents = invoice.totalCents;
  return out;
}

QString formatCents(qint64 cents) {
  // The sign is written separately because integer division would lose it: -5 gives 0 and 5, shown
  // as "-0.05".
  const qint64 whole = std::llabs(cents) / 100;
  const qint64 part = std::llabs(cents) % 100;
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(whole)
      .arg(part, 2, 10, QLatin1Char('0'));
}

}  // namespace orvo
