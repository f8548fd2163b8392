/*
 * Turns custom-field values into invoice filters and writes filters into a request's query. Both
 * steps ask isSendable, so a filter list built elsewhere may hold blank entries.
 */
#include "core/models/invoice_custom_field_filter.h"

namespace orvo {
namespace {

// Replaces the first item with this key in place, keeping its position in the query, and appends
// when there is none.
void setQueryItem(net::QueryItems& query, const QString& key, const QString& value) {
  for (auto& item : query) {
    if (item.first == key) {
      item.second = value;
      return;
    }
  }
  query.append({key, value});
}

}  // namespace

bool InvoiceCustomFieldFilter::isSendable() const { return id > 0 && !value.trimmed().isEmpty(); }

QList<InvoiceCustomFieldFilter> invoiceCustomFieldFiltersFromMap(const CustomFieldValueList& values) {
  QList<InvoiceCustomFieldFilter> filters;
  for (const auto& [id, value] : values) {
    InvoiceCustomFieldFilter filter{id, value};
    if (filter.isSendable()) filters.append(std::move(filter));
  }
  return filters;
}

void putInvoiceCustomFieldQueryParams(net::QueryItems& query, const QList<InvoiceCustomFieldFilter>& filters) {
  int n = 0;
  for (const InvoiceCustomFieldFilter& filter : filters) {
    if (!filter.isSendable()) continue;
    const QString prefix = QStringLiteral("custom_fields[") + QString::number(n) + QStringLiteral("]");
    setQueryItem(query, prefix + QStringLiteral("[id]"), QString::number(filter.id));
    setQueryItem(query, prefix + QStringLiteral("[value]"), filter.value.trimmed());
    // Advanced only after a filter is written: with a blank second filter of three, the third goes
    // out as custom_fields[1].
    ++n;
  }
}

}  // namespace orvo
