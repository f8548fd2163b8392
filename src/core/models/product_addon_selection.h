#pragma once

#include <QString>

#include <optional>

#include "core/models/cart_line_food_options.h"

namespace orvo {

// What the cashier chose in the add-on dialog for one product or cart line.
struct ProductAddonSelection {
  double quantity = 1;  // above 0
  CartLineFoodOptions foodOptions;
  std::optional<double> editedUnitPriceExclVat;
  std::optional<double> editedUnitPriceInclVat;
  double vatRate = 0;  // percent
  std::optional<QString> taxCode;
  std::optional<double> discountPercent;  // only when that mode was used and above 0
  std::optional<double> discountAmount;   // likewise

  bool operator==(const ProductAddonSelection&) const = default;
};

}  // namespace orvo
