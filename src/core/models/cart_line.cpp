/*
 * Works out the money of one cart line, with and without VAT, and copies a line with changes
 * applied. Unit prices come from an edited price or the product's, plus add-ons; line amounts
 * multiply them by the quantity and take off the discount, and the tax is the difference between
 * two line amounts. Fuel lines leave that path: their money comes from the target amount, whatever
 * the unit price and quantity.
 */
#include "core/models/cart_line.h"

#include <algorithm>

#include "core/utils/vat_pricing.h"
#include "platform/async/clock.h"

namespace orvo {
namespace {

// Rates are percentages: 100 at 15 becomes 115, and withoutVat turns 115 back into 100. A rate of
// 0 or below changes nothing.
double withVat(double amount, double rate) { return rate > 0 ? amount * (1 + rate / 100) : amount; }
double withoutVat(double amount, double rate) { return rate > 0 ? amount / (1 + rate / 100) : amount; }

}  // namespace

QDateTime CartLine::defaultAddedAt() { return systemClock().now().toLocalTime(); }

CartLine CartLine::copyWith(const CartLineChanges& changes) const {
  CartLine next = *this;
  if (changes.quantity) next.quantity = *changes.quantity;
  if (changes.editedUnitPriceExclVat) next.editedUnitPriceExclVat = changes.editedUnitPriceExclVat;
  if (changes.editedUnitPriceInclVat) next.editedUnitPriceInclVat = changes.editedUnitPriceInclVat;
  if (changes.fromCustomerDiscount) next.fromCustomerDiscount = *changes.fromCustomerDiscount;
  // An empty change means keep, so emptying the discount needs a flag of its own.
  if (changes.clearDiscount) {
    next.discountPercent.reset();
    next.discountAmount.reset();
  }
  return next;
}

bool CartLine::isFuelLine() const { return fuelTargetAmountInclVat && *fuelTargetAmountInclVat > 0; }

double CartLine::applyLineDiscount(double amount) const {
  double out = amount;
  // A percentage shuts out the fixed amount: 200 with 10 percent and an amount of 50 gives 180.
  if (discountPercent && *discountPercent > 0) {
    out = amount * (1 - *discountPercent / 100);
  } else if (discountAmount && *discountAmount > 0) {
    out = amount - *discountAmount;
  }
  // 30 off a line of 20 stops at 0.
  return std::max(out, 0.0);
}

double CartLine::addonsExclVat() const { return foodOptions ? addonOptionsTotalExclVat(foodOptions->addons) : 0; }

double CartLine::productUnitExclVat() const {
  if (editedUnitPriceExclVat) return *editedUnitPriceExclVat;
  if (product.priceExclVat && *product.priceExclVat > 0) return *product.priceExclVat;
  // The product's price is taken to include VAT here: 11.5 at 15 percent gives 10.
  if (product.vatRate > 0 && product.price > 0) return withoutVat(product.price, product.vatRate);
  return product.price;
}

double CartLine::unitPriceExclVat() const { return productUnitExclVat() + addonsExclVat(); }

double CartLine::unitPriceInclVat() const {
  double base = product.price;
  if (editedUnitPriceInclVat) {
    base = *editedUnitPriceInclVat;
  } else if (editedUnitPriceExclVat) {
    // A price edited without VAT is grossed up: 10 at 15 percent gives 11.5.
    base = withVat(*editedUnitPriceExclVat, product.vatRate);
  }
  const double addons = addonsExclVat();
  if (addons > 0) base += withVat(addons, product.vatRate);
  return base;
}

double CartLine::lineSubtotal() const {
  if (isFuelLine()) return applyLineDiscount(*fuelTargetAmountInclVat);
  return unitPriceInclVat() * quantity;
}

double CartLine::lineTotal() const {
  // Starts from the target, not from lineSubtotal(), which has the fuel discount off already; 10
  // percent off 100 would otherwise give 81 instead of 90.
  if (isFuelLine()) return applyLineDiscount(*fuelTargetAmountInclVat);
  return applyLineDiscount(lineSubtotal());
}

double CartLine::lineSubtotalExclVat() const {
  if (isFuelLine()) return applyLineDiscount(withoutVat(*fuelTargetAmountInclVat, product.vatRate));
  return applyLineDiscount(unitPriceExclVat() * quantity);
}

// Both amounts are after the discount: 115 at 15 percent VAT with 10 percent off gives 103.5 - 90
// = 13.5.
double CartLine::lineTaxAmount() const { return lineTotal() - lineSubtotalExclVat(); }

std::optional<ProductPackaging> CartLine::selectedPackaging() const {
  if (!productPackagingId) return std::nullopt;
  for (const ProductPackaging& packaging : product.packagings) {
    if (packaging.id == *productPackagingId) return packaging;
  }
  // An id that matches none of the product's packagings gives the same result as no choice.
  return std::nullopt;
}

}  // namespace orvo
