#pragma once

// The discount rules that checkout, the cart panels and the discount keypad share.
#include <QString>

#include <optional>

#include "core/models/cart_line.h"

namespace orvo {

// The cart discount as the percentage the invoice carries: the percent (0 to 100) when above 0; else the
// amount over the subtotal (0 to 100) when both are above 0; else 0.
double resolveCartDiscountPercent(std::optional<double> amount, std::optional<double> percent, double subtotal);

// The line's discount as a percentage of its subtotal: its percent (0 to 100) when above 0; else its amount
// over its subtotal (0 to 100) when both are above 0; else 0. The invoice takes an amount to the halala
// instead (buildInvoiceItems).
double resolveItemDiscountPercent(const CartLine& line);

// "-15%", "-12.50%" for a percent; "-3.00" for an amount; "" without a discount.
QString formatLineDiscountLabel(const CartLine& line);

// A typed discount: 0 for 0 or below; a percent within 0 to 100; an amount within 0 to the maximum when
// the maximum is above 0, else as typed.
double clampDiscountInput(bool isPercent, std::optional<double> maxAmount, double value);

}  // namespace orvo
