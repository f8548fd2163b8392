/*
 * Works on copies of the invoice lists: each function takes a list and returns a new list or a
 * single record, so the caller has to store the result.
 */
#include "features/pos/checkout/invoice_list_pages.h"

#include <QSet>

#include "core/models/api_exception.h"
#include "core/utils/api_json.h"

namespace orvo {

// The pointer must hold an exception, since rethrowing a null one is undefined.
QString invoiceListLoadFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& api) {
    return api.message();
  } catch (...) {
    return ApiJson::messageFor(std::current_exception(), QStringLiteral("load_failed"));
  }
}

QList<InvoiceRecord> withUnlistedInvoices(QList<InvoiceRecord> listed, const QList<InvoiceRecord>& page) {
  QSet<QString> ids;
  for (const InvoiceRecord& invoice : listed) ids.insert(invoice.id);
  for (const InvoiceRecord& invoice : page) {
    // Recording each added id also drops repeats within the page: listed 1, 2 with page 2, 3, 3
    // gives 1, 2, 3.
    if (invoice.id.isEmpty() || ids.contains(invoice.id)) continue;
    ids.insert(invoice.id);
    listed.append(invoice);
  }
  return listed;
}

QList<InvoiceRecord> withInvoiceReplaced(QList<InvoiceRecord> listed, const InvoiceRecord& invoice) {
  bool replaced = false;
  for (InvoiceRecord& each : listed) {
    if (each.id == invoice.id) {
      each = invoice;
      replaced = true;
    }
  }
  if (!replaced) listed.prepend(invoice);
  return listed;
}

std::optional<InvoiceRecord> listedInvoice(const QList<InvoiceRecord>& listed, const QString& invoiceId) {
  for (const InvoiceRecord& invoice : listed) {
    if (invoice.id == invoiceId) return invoice;
  }
  return std::nullopt;
}

}  // namespace orvo
