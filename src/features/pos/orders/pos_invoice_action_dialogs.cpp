/*
 * Answers each invoice dialog at once with its dismissed result, opening nothing. The invoice
 * actions then take their cancel path: a return ends before the passcode and any request, and a
 * send reports no success.
 */
#include "features/pos/orders/pos_invoice_action_dialogs.h"

#include <QLoggingCategory>

namespace orvo {
namespace {
// Shares its category name with the invoice actions, so one logging rule governs both.
Q_LOGGING_CATEGORY(lcInvoiceDialogs, "orvo.invoices")
}  // namespace

QCoro::Task<std::optional<ReturnLineQtyResult>> PendingInvoiceActionDialogs::showReturnLineQtyDialog(
    std::shared_ptr<PosViewContext>, InvoiceReturnLine line, bool) {
  qCInfo(lcInvoiceDialogs) << "invoices.return_dialog_not_available line" << line.lineId;
  co_return std::nullopt;
}

// Only the invoice id is named and logged; the customer's country and phone stay out of the log.
QCoro::Task<bool> PendingInvoiceActionDialogs::showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext>, QString,
                                                                       QString, QString invoiceId, bool) {
  qCInfo(lcInvoiceDialogs) << "invoices.sms_dialog_not_available invoice" << invoiceId;
  co_return false;
}

QCoro::Task<bool> PendingInvoiceActionDialogs::showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext>, QString,
                                                                            QString, QString invoiceId, bool) {
  qCInfo(lcInvoiceDialogs) << "invoices.whatsapp_dialog_not_available invoice" << invoiceId;
  co_return false;
}

const Provider<std::shared_ptr<PosInvoiceActionDialogs>> posInvoiceActionDialogsProvider{
    [](Ref&) -> std::shared_ptr<PosInvoiceActionDialogs> { return std::make_shared<PendingInvoiceActionDialogs>(); },
    {.name = QStringLiteral("posInvoiceActionDialogsProvider")}};

}  // namespace orvo
