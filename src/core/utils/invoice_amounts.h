#pragma once

// The amounts an invoice carries, worked out from its item objects as they are sent, the way the back end
// prices them: an item's unit price (excluding VAT) plus its add-on option prices, times its quantity,
// less its discount percent, with its VAT rate on what is left. Each item is rounded on its own to whole
// halalas (its amount after discount excluding VAT, its discount and its total), its VAT being what its total
// holds beyond its amount; the invoice's figures are the sums of its items'. So the lines add up to the
// invoice, and the figures add up to the halala:
//   subtotal + discount = amount before discounts,   subtotal + VAT = total.
#include <QtGlobal>

#include "core/utils/json.h"

namespace orvo {

struct InvoiceAmounts {
  qint64 beforeDiscountCents = 0;  // the subtotal and the discount together
  qint64 discountCents = 0;        // what the items' discounts take off, excluding VAT
  qint64 subtotalCents = 0;        // after the discounts, excluding VAT
  qint64 vatCents = 0;             // total − subtotal
  qint64 totalCents = 0;

  bool operator==(const InvoiceAmounts&) const = default;
};

// The amounts of a list of item objects ("quantity", "price", "discount" percent, "vat" rate, and
// "addons" groups whose "options" carry a "price"), each value a JSON number or a text holding one. An
// item whose quantity or price does not read adds nothing; a discount is kept within 0 to 100 and a
// negative rate counts as 0.
InvoiceAmounts invoiceAmountsOfItems(const Json& items);

}  // namespace orvo
