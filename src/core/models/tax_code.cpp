/*
 * Reads a tax code leniently, so a rate of 0 can mean a real zero or an unreadable value.
 */
#include "core/models/tax_code.h"

#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {

TaxCode TaxCode::fromJson(const Json& j) {
  TaxCode t;
  t.code = readTrimmedText(j, "code");
  t.label = readTrimmedText(j, "label");
  t.description = readTrimmedText(j, "description");
  t.vatRate = numberOf(j, "vat_rate").value_or(0.0);
  return t;
}

}  // namespace orvo
