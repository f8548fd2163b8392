#pragma once

// What the issued and the draft invoice lists share when they load pages: the text a failed load shows,
// and how a further page joins the invoices already listed.
#include <QList>
#include <QString>

#include <exception>

#include "core/models/invoice_record.h"

namespace orvo {

// The back end's message of a refused load, else the mapped text of the failure.
QString invoiceListLoadFailureText(const std::exception_ptr& error);

// `listed` followed by the invoices of `page` that have an id and are not listed yet, in page order.
QList<InvoiceRecord> withUnlistedInvoices(QList<InvoiceRecord> listed, const QList<InvoiceRecord>& page);

}  // namespace orvo
