#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

// One chosen add-on option as it travels on an invoice line.
struct InvoiceAddonOption {
  QString name;
  double price = 0;  // excluding VAT

  // {"name": ..., "price": "2.5"}: the price as text with at most six decimals.
  Json toJson() const;

  bool operator==(const InvoiceAddonOption&) const = default;
};

}  // namespace orvo
