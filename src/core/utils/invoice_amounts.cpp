/*
 * Prices item objects one at a time and adds up their rounded amounts. invoiceItemNumber reads
 * every figure, so numbers and numeric texts are treated alike, and the VAT and the amount before
 * discounts are derived from figures already rounded, which keeps the sums exact.
 */
#include "core/utils/invoice_amounts.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/utils/money.h"

namespace orvo {
namespace {

// A JSON number, or a text that holds one once trimmed; nothing otherwise.
std::optional<double> invoiceItemNumber(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number()) return found->get<double>();
  if (found->is_string()) {
    bool ok = false;
    const double number = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
    if (ok && std::isfinite(number)) return number;
  }
  return std::nullopt;
}

}  // namespace

InvoiceAmounts invoiceAmountsOfItems(const Json& items) {
  InvoiceAmounts out;
  if (!items.is_array()) return out;
  for (const Json& item : items) {
    const std::optional<double> quantity = invoiceItemNumber(item, "quantity");
    const std::optional<double> price = invoiceItemNumber(item, "price");
    // Past this point the item is known to be an object, since nothing is read from any other
    // value, so the member lookups below are valid.
    if (!quantity || !price) continue;
    double addons = 0;
    if (item.contains("addons") && item["addons"].is_array()) {
      for (const Json& group : item["addons"]) {
        if (!group.is_object() || !group.contains("options") || !group["options"].is_array()) continue;
        // An option whose price does not read adds 0 and leaves the rest of the item priced.
        for (const Json& option : group["options"]) addons += invoiceItemNumber(option, "price").value_or(0);
      }
    }
    const double percent = std::clamp(invoiceItemNumber(item, "discount").value_or(0), 0.0, 100.0);
    const double rate = std::max(0.0, invoiceItemNumber(item, "vat").value_or(0));
    const double gross = (*price + addons) * *quantity;
    const double lineDiscount = gross * percent / 100.0;
    const double net = gross - lineDiscount;
    // Each line is rounded on its own and the invoice is the sum of its lines.
    const qint64 netCents = moneyCents(net);
    // Price 8, add-ons 2, quantity 2, discount 10 and VAT 15 give gross 20, discount 2, net 18 and
    // total 20.70: 1800 and 2070 cents, so 270 of VAT and 2000 before the discount.
    const qint64 totalCents = moneyCents(net + net * rate / 100.0);
    const qint64 discountCents = moneyCents(lineDiscount);
    out.subtotalCents += netCents;
    out.discountCents += discountCents;
    out.totalCents += totalCents;
    out.vatCents += totalCents - netCents;
    out.beforeDiscountCents += netCents + discountCents;
  }
  return out;
}

}  // namespace orvo
