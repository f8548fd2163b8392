#include "core/models/pos_order_tab_snapshot.h"

namespace orvo {

CartLine cloneCartLine(const CartLine& line) {
  // Every member of a line is a value: the copy shares nothing with the original.
  return line;
}

PosOrderTabSnapshot PosOrderTabSnapshot::copy() const {
  // Every member is a value: the lines (as cloneCartLine gives them), the table's invoice objects and
  // the custom-field map are copied with the snapshot (Qt's containers copy on the first write, so
  // neither side sees the other's changes).
  return *this;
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
