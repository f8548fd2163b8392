#pragma once

#include <QString>

#include "core/models/tax_code.h"

namespace orvo {

// The back office's view of a tax code.
struct MgmtTaxRate {
  QString code;
  QString label;
  QString description;
  double vatRate = 0;  // percent

  static MgmtTaxRate fromTaxCode(const TaxCode& taxCode);

  // "15%" for a whole rate, "7.5%" otherwise.
  QString rateLabel() const;

  bool operator==(const MgmtTaxRate&) const = default;
};

}  // namespace orvo
