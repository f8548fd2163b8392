#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

#include "platform/net/http_request.h"

namespace orvo {

// Custom-field values in the order they were entered: field id to the text chosen for it.
using CustomFieldValueList = std::vector<std::pair<qint64, QString>>;

// Invoices must carry `value` for the custom field `id`.
struct InvoiceCustomFieldFilter {
  qint64 id = 0;
  QString value;

  // An id above 0 and a value that is not blank.
  bool isSendable() const;

  bool operator==(const InvoiceCustomFieldFilter&) const = default;
};

// One filter per entry, in order, keeping only the sendable ones.
QList<InvoiceCustomFieldFilter> invoiceCustomFieldFiltersFromMap(const CustomFieldValueList& values);

// Adds the sendable filters to a request's query as "custom_fields[n][id]" (the id in decimal) and
// "custom_fields[n][value]" (the value trimmed), n counting 0, 1, 2 … over the sendable filters only. Two
// filters for one field are both sent. A parameter of the same name already in the query takes the new
// value; the others stay.
void putInvoiceCustomFieldQueryParams(net::QueryItems& query, const QList<InvoiceCustomFieldFilter>& filters);

}  // namespace orvo
