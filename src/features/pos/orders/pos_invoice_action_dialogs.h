#pragma once

// The dialogs the invoice actions open: the quantity and stock treatment of a returned line, and sending
// an invoice by SMS or WhatsApp. The actions reach them through posInvoiceActionDialogsProvider so that
// the selling logic and its tests can stand in for them; the transaction panels provide the real ones.
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/services/invoice_lines.h"
#include "features/pos/services/pos_view_context.h"
#include "platform/reactive/provider.h"

namespace orvo {

// The answer of the return dialog: how much of the line comes back and what happens to the stock
// ("restock", "damaged" or "none").
struct ReturnLineQtyResult {
  double quantity = 0;
  QString inventoryTreatment = QStringLiteral("restock");

  bool operator==(const ReturnLineQtyResult&) const = default;
};

class PosInvoiceActionDialogs {
public:
  virtual ~PosInvoiceActionDialogs() = default;

  // None when dismissed.
  virtual QCoro::Task<std::optional<ReturnLineQtyResult>> showReturnLineQtyDialog(std::shared_ptr<PosViewContext> view,
                                                                                 InvoiceReturnLine line,
                                                                                 bool useModern) = 0;
  // True when the message went out.
  virtual QCoro::Task<bool> showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext> view, QString country,
                                                     QString phone, QString invoiceId, bool useModern) = 0;
  virtual QCoro::Task<bool> showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext> view, QString country,
                                                          QString phone, QString invoiceId, bool useModern) = 0;
};

// Stands in until the real dialogs are provided: every dialog counts as dismissed, and says so in the log.
class PendingInvoiceActionDialogs final : public PosInvoiceActionDialogs {
public:
  QCoro::Task<std::optional<ReturnLineQtyResult>> showReturnLineQtyDialog(std::shared_ptr<PosViewContext> view,
                                                                         InvoiceReturnLine line,
                                                                         bool useModern) override;
  QCoro::Task<bool> showSendInvoiceSmsDialog(std::shared_ptr<PosViewContext> view, QString country, QString phone,
                                             QString invoiceId, bool useModern) override;
  QCoro::Task<bool> showSendInvoiceWhatsappDialog(std::shared_ptr<PosViewContext> view, QString country,
                                                  QString phone, QString invoiceId, bool useModern) override;
};

extern const Provider<std::shared_ptr<PosInvoiceActionDialogs>> posInvoiceActionDialogsProvider;

}  // namespace orvo
