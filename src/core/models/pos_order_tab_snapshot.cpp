#include "core/models/pos_order_tab_snapshot.h"

namespace orvo {

CartLine cloneCartLine(const CartLine& line) {
  return CartLine{.id = line.id,
                  .product = line.product,
                  .quantity = line.quantity,
                  .discountPercent = line.discountPercent,
                  .discountAmount = line.discountAmount,
                  .isOriginal = line.isOriginal,
                  .fuelTargetAmountInclVat = line.fuelTargetAmountInclVat,
                  .foodOptions = line.foodOptions,
                  .editedUnitPriceExclVat = line.editedUnitPriceExclVat,
                  .editedUnitPriceInclVat = line.editedUnitPriceInclVat,
                  .productPackagingId = line.productPackagingId,
                  .packagingUnitName = line.packagingUnitName,
                  .fromCustomerDiscount = line.fromCustomerDiscount,
                  .addedAt = line.addedAt};
}

PosOrderTabSnapshot PosOrderTabSnapshot::copy() const {
  // Every member is a value: the table's invoice objects and the custom-field map are copied with the
  // snapshot (Qt's containers copy on the first write, so neither side sees the other's changes).
  PosOrderTabSnapshot out = *this;
  out.lines.clear();
  out.lines.reserve(lines.size());
  for (const CartLine& line : lines) out.lines.append(cloneCartLine(line));
  return out;
}

double PosOrderTabSnapshot::linesSubtotal() const {
  double sum = 0;
  for (const CartLine& line : lines) sum += line.lineTotal();
  return sum;
}

double PosOrderTabSnapshot::cartDiscountValue() const {
  if (cartDiscountPercent && *cartDiscountPercent > 0) return linesSubtotal() * *cartDiscountPercent / 100;
  if (cartDiscountAmount && *cartDiscountAmount > 0) return *cartDiscountAmount;
  return 0;
}

double PosOrderTabSnapshot::total() const {
  const double value = linesSubtotal() - cartDiscountValue();
  return value < 0 ? 0 : value;
}

bool PosOrderTabSnapshot::hasActiveOrder() const {
  if (!lines.isEmpty() || table || customer || waiter) return true;
  for (const QString& value : customFieldValues) {
    if (!value.trimmed().isEmpty()) return true;
  }
  return draftInvoiceId && !draftInvoiceId->trimmed().isEmpty();
}

}  // namespace orvo
