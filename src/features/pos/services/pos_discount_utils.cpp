/*
 * Reduces a discount held as a percent or an amount to one percentage, a label or a clamped input.
 * Where both are set, a positive percent wins over the amount.
 */
#include "features/pos/services/pos_discount_utils.h"

#include "core/utils/money.h"
#include <algorithm>
#include <cmath>

namespace orvo {
namespace {

double percentRange(double value) { return std::clamp(value, 0.0, 100.0); }

}  // namespace

double resolveCartDiscountPercent(std::optional<double> amount, std::optional<double> percent, double subtotal) {
  if (percent && *percent > 0) return percentRange(*percent);
  // 5 off a subtotal of 20 gives 25; 30 off 20 gives 150, cut to 100. The subtotal check also
  // avoids a division by zero.
  if (amount && *amount > 0 && subtotal > 0) return percentRange(*amount / subtotal * 100);
  return 0;
}

double resolveItemDiscountPercent(const CartLine& line) {
  if (line.discountPercent && *line.discountPercent > 0) return percentRange(*line.discountPercent);
  const double subtotal = line.lineSubtotal();
  if (line.discountAmount && *line.discountAmount > 0 && subtotal > 0) {
    return percentRange(*line.discountAmount / subtotal * 100);
  }
  return 0;
}

QString formatLineDiscountLabel(const CartLine& line) {
  if (line.discountPercent && *line.discountPercent > 0) {
    const double percent = *line.discountPercent;
    // Only a whole percent loses its decimals: 15 prints as 15, 12.5 as 12.50.
    const QString number = percent == std::floor(percent) ? QString::number(static_cast<qint64>(percent))
                                                          : QString::number(percent, 'f', 2);
    return QStringLiteral("-") + number + QStringLiteral("%");
  }
  if (line.discountAmount && *line.discountAmount > 0) {
    return QStringLiteral("-") + formatMoney(*line.discountAmount);
  }
  return QString();
}

double clampDiscountInput(bool isPercent, std::optional<double> maxAmount, double value) {
  if (value <= 0) return 0;
  if (isPercent) return percentRange(value);
  // Without a positive maximum there is no upper bound to apply, so the typed amount stands.
  if (!maxAmount || *maxAmount <= 0) return value;
  return std::clamp(value, 0.0, *maxAmount);
}

}  // namespace orvo
