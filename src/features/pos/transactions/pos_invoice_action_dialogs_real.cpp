/*
 * Passes each dialog request on to the free function of the same name, once the view is known to
 * have a widget to show over. Without one nothing opens, and the answer is none for the quantity
 * and false for the two send dialogs. The view is checked before the dialog opens, not again while
 * it waits.
 */
#include "features/pos/transactions/pos_invoice_action_dialogs_real.h"

#include "features/pos/transactions/pos_return_line_qty_dialog.h"
#include "features/pos/transactions/send_invoice_sms_dialog.h"

namespace orvo {

namespace {

// Folds three cases into one null: no view, a view no longer mounted, and a view without a widget.
QWidget* shownOver(const std::shared_ptr<PosViewContext>& view) {
  if (!view || !view->isMounted()) return nullptr;
  return view->widget();
}

}  // namespace

QCoro::Task<std::optional<ReturnLineQtyResult>> PosRealInvoiceActionDialogs::showReturnLineQtyDialog(
    std::shared_ptr<PosViewContext> view, InvoiceReturnLine line, bool useModern) {
  QWidget* over = shownOver(view);
  if (!over) co_return std::nullopt;
  // The orvo:: prefix is needed, because inside the class the bare name finds the member function,
  // which hides the free one.
  auto asking = orvo::showReturnLineQtyDialog(over, std::move(line), useModern);
  co_return co_await std::move(asking);
}

QCoro::Task<bool> PosRealInvoiceActionDialogs::showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext> view,
                                                                       QString country, QString phone,
                                                                       QString invoiceId, bool useModern) {
  QWidget* over = shownOver(view);
  if (!over) co_return false;
  auto sending = orvo::showSendInvoiceSmsDialog(over, *container_, country, phone, invoiceId, useModern);
  co_return co_await std::move(sending);
}

QCoro::Task<bool> PosRealInvoiceActionDialogs::showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext> view,
                                                                            QString country, QString phone,
                                                                            QString invoiceId, bool useModern) {
  QWidget* over = shownOver(view);
  if (!over) co_return false;
  auto sending = orvo::showSendInvoiceWhatsappDialog(over, *container_, country, phone, invoiceId, useModern);
  co_return co_await std::move(sending);
}

}  // namespace orvo
