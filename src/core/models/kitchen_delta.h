#pragma once

#include "core/models/cart_line.h"

namespace orvo {

// A kitchen item to send now: the cart line that carries it (its product, add-ons and note print on the
// ticket) and the quantity to send.
struct KitchenDelta {
  CartLine line;
  double qty = 0;

  bool operator==(const KitchenDelta&) const = default;
};

}  // namespace orvo
