#pragma once

#include <QString>

namespace orvo {

// One chosen add-on option as shown to the cashier and printed.
struct CartFlatAddon {
  QString name;

  bool operator==(const CartFlatAddon&) const = default;
};

}  // namespace orvo
