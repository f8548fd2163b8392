/*
 * Copies a tax code by position, so the field order must match MgmtTaxRate, and labels its rate.
 */
#include "core/models/mgmt_tax_rate.h"

#include "core/utils/vat_pricing.h"

namespace orvo {

MgmtTaxRate MgmtTaxRate::fromTaxCode(const TaxCode& taxCode) {
  return MgmtTaxRate{taxCode.code, taxCode.label, taxCode.description, taxCode.vatRate};
}

QString MgmtTaxRate::rateLabel() const { return vatRateLabel(vatRate); }

}  // namespace orvo
