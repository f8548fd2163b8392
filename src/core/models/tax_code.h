#pragma once

#include <QString>

#include "core/utils/json.h"

namespace orvo {

// One VAT tax code of the branch.
struct TaxCode {
  QString code;
  QString label;
  QString description;
  double vatRate = 0;  // percent, as the back end gives it (not clamped)

  // Texts trimmed, empty when absent. "vat_rate" is a number, or a text that parses as one
  // ("15%" does not); 0 otherwise.
  static TaxCode fromJson(const Json& j);

  bool operator==(const TaxCode&) const = default;
};

}  // namespace orvo
