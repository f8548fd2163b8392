#pragma once

// The invoice actions' dialogs (the returned quantity of a line, sending an invoice by SMS or WhatsApp)
// put in place of the stand-ins; the application provides them with an override:
//
//   posInvoiceActionDialogsProvider.overrideWith([this](Ref&) -> std::shared_ptr<PosInvoiceActionDialogs> {
//     return std::make_shared<PosRealInvoiceActionDialogs>(*container_);
//   })
//
// A view that is gone, or has no widget to show over, answers as if the cashier had dismissed the dialog.
#include "features/pos/orders/pos_invoice_action_dialogs.h"

namespace orvo {

class ProviderContainer;

class PosRealInvoiceActionDialogs final : public PosInvoiceActionDialogs {
public:
  // The send dialogs read the invoices client from `container`, which outlives every dialog.
  explicit PosRealInvoiceActionDialogs(ProviderContainer& container) : container_(&container) {}

  QCoro::Task<std::optional<ReturnLineQtyResult>> showReturnLineQtyDialog(std::shared_ptr<PosViewContext> view,
                                                                         InvoiceReturnLine line,
                                                                         bool useModern) override;
  QCoro::Task<bool> showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext> view, QString country, QString phone,
                                             QString invoiceId, bool useModern) override;
  QCoro::Task<bool> showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext> view, QString country,
                                                  QString phone, QString invoiceId, bool useModern) override;

private:
  ProviderContainer* container_;
};

}  // namespace orvo
