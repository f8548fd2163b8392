#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "core/models/cart_line_food_options.h"
#include "core/models/product.h"
#include "core/models/product_packaging.h"

namespace orvo {

// The fields CartLine::copyWith may replace; an absent value keeps the line's own.
struct CartLineChanges {
  std::optional<double> quantity{};
  std::optional<double> editedUnitPriceExclVat{};
  std::optional<double> editedUnitPriceInclVat{};
  std::optional<bool> fromCustomerDiscount{};
  bool clearDiscount = false;  // drops both line discounts
};

// One line of the cart: a product, a quantity and everything that changes the line's price. A value:
// the cart replaces a line with a new one. Build it with designated initializers:
//   CartLine{.id = "l1", .product = tea, .quantity = 2, .discountPercent = 10}
//
// Its getters are the one place a line's prices are computed. None rounds; totals are sums of these
// unrounded values, and two decimals appear only when an amount is formatted.
struct CartLine {
  QString id;  // identity within the cart, given by whoever builds the line
  Product product;
  double quantity = 1;  // for a fuel line, the litres
  std::optional<double> discountPercent{};
  std::optional<double> discountAmount{};  // money off the whole line
  bool isOriginal = false;                 // rebuilt from an existing draft invoice
  std::optional<double> fuelTargetAmountInclVat{};  // when above 0, replaces unit price times quantity
  std::optional<CartLineFoodOptions> foodOptions{};
  std::optional<double> editedUnitPriceExclVat{};  // set by the cashier or by a chosen packaging
  std::optional<double> editedUnitPriceInclVat{};
  std::optional<qint64> productPackagingId{};
  std::optional<QString> packagingUnitName{};
  bool fromCustomerDiscount = false;  // the discount came from the selected customer
  QDateTime addedAt = defaultAddedAt();

  // A new line with the given changes; id, product, add-ons, fuel amount, packaging, isOriginal and
  // addedAt never change through it.
  CartLine copyWith(const CartLineChanges& changes) const;

  // The unit price excluding VAT: the product's (or the edited) unit price plus the add-ons.
  double unitPriceExclVat() const;
  // The unit price including VAT: the edited incl price, else the edited excl price with VAT, else the
  // product's price; plus the add-ons with VAT.
  double unitPriceInclVat() const;
  // Before the line discount: unit price incl VAT times quantity; for a fuel line its discounted amount.
  double lineSubtotal() const;
  // What the line costs including VAT, after the line discount (applied once on a fuel line).
  double lineTotal() const;
  // The line's amount excluding VAT after the line discount.
  double lineSubtotalExclVat() const;
  double lineTaxAmount() const;

  // The product's packaging of productPackagingId; nothing when the id is absent or matches none.
  std::optional<ProductPackaging> selectedPackaging() const;

  bool isFuelLine() const;

  // The product's unit price excluding VAT, add-ons left out: the edited price, else the product's price
  // excluding VAT when above 0, else its price without VAT.
  double productUnitExclVat() const;

  // The line discount of an amount: the percent when above 0, else the amount when above 0, else
  // nothing; never below 0.
  double applyLineDiscount(double amount) const;

  bool operator==(const CartLine&) const = default;

  // The local time of the moment (from the process clock).
  static QDateTime defaultAddedAt();

private:
  double addonsExclVat() const;
};

}  // namespace orvo
