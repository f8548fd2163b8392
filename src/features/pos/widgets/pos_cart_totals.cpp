#include "features/pos/widgets/pos_cart_totals.h"

#include <algorithm>
#include <cstdlib>

#include "core/utils/money.h"

namespace orvo {

PosCartDisplayTotals posCartDisplayTotals(const QList<CartLine>& lines, double cartDiscount) {
  PosCartDisplayTotals out;
  double linesTotal = 0;
  double linesTax = 0;
  for (const CartLine& line : lines) {
    const double amount = line.lineTotal();
    linesTotal += amount;
    linesTax += line.lineTaxAmount();
    out.lineCents.push_back(moneyCents(amount));
    out.linesCents += out.lineCents.back();
  }
  const double discount = cartDiscount > 0 ? cartDiscount : 0;
  out.discountCents = std::clamp<qint64>(moneyCents(discount), 0, std::max<qint64>(0, out.linesCents));
  out.totalCents = out.linesCents - out.discountCents;
  // The VAT after the discount, in proportion (a discount of the whole subtotal leaves none).
  double tax = linesTax;
  if (discount > 0 && linesTotal > 0) tax = linesTax * (linesTotal - discount) / linesTotal;
  out.taxCents = std::clamp<qint64>(moneyCents(std::max(0.0, tax)), 0, std::max<qint64>(0, out.totalCents));
  out.subtotalCents = out.totalCents + out.discountCents - out.taxCents;
  return out;
}

QString formatCents(qint64 cents) {
  const qint64 whole = std::llabs(cents) / 100;
  const qint64 part = std::llabs(cents) % 100;
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(whole)
      .arg(part, 2, 10, QLatin1Char('0'));
}

}  // namespace orvo
