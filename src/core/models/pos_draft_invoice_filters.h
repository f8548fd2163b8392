#pragma once

#include <QString>

#include "core/models/invoice_custom_field_filter.h"

namespace orvo {

// The filters of the draft-invoice list, as the transactions panel builds them from its inputs: a search
// text (a customer name, or an invoice number when it is digits only), a customer phone, whether drafts
// held by tables are included, and custom-field values.
struct PosDraftInvoiceFilters {
  QString searchText;
  QString customerPhone;
  bool includeTableDrafts = false;
  CustomFieldValueList customFieldValues;

  bool operator==(const PosDraftInvoiceFilters&) const = default;
};

}  // namespace orvo
