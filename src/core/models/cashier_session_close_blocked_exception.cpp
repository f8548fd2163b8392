/*
 * Builds the exception that carries a refused close's message and blocking invoices.
 */
#include "core/models/cashier_session_close_blocked_exception.h"

namespace orvo {

// The what_ text is made from the member message_, as the parameter has already been moved from;
// this relies on message_ being declared before what_.
CashierSessionCloseBlockedException::CashierSessionCloseBlockedException(QString message,
                                                                         QList<OpenInvoiceBlocker> blockers)
    : message_(std::move(message)), blockers_(std::move(blockers)), what_(message_.toStdString()) {}

}  // namespace orvo
