#pragma once

// What the transaction panels and the back office's invoice views do to one invoice: return a line of an
// issued invoice, pay an open invoice in cash, cancel an invoice, delete a draft, print an invoice, open a
// draft into the live order, and send an invoice by SMS or WhatsApp. Each asks what it needs (a
// confirmation, a quantity, the passcode), calls the back end, brings the invoice lists and the selling
// state up to date and reports through the callback (message, isError). Nothing changes locally before
// the back end has accepted an action. Once the view that started an action is gone the action reports
// nothing more.
#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/invoice_record.h"
#include "core/services/invoice_lines.h"
#include "core/utils/json.h"
#include "features/pos/services/pos_view_context.h"

namespace orvo {

class ProviderContainer;

using PosInvoiceActionCallback = std::function<void(const QString& message, bool isError)>;

// "card" when the trimmed, lower-cased method holds "card", "mada" or "visa"; "bank_transfer" when it holds
// "bank" or "transfer"; else "cash" (also without a method).
QString normalizeReturnPaymentMethod(const std::optional<QString>& paymentMethod);

// The body of a return of one line: "items" [{"line_id", "quantity" (whole numbers as integers),
// "inventory_treatment" ("restock", "damaged" or "none"; anything else "restock")}], "payment_method",
// "payment_date" (yyyy-MM-dd), then "cashier_session_id" and "pos_terminal_id" when above 0.
Json buildInvoiceReturnBody(qint64 lineId, double quantity, const QString& inventoryTreatment,
                            const Json& rawInvoice, std::optional<qint64> cashierSessionId,
                            std::optional<qint64> terminalId, const QDate& paymentDate);

QCoro::Task<> returnInvoiceLineTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                           InvoiceRecord invoice, InvoiceReturnLine line,
                                           PosInvoiceActionCallback callback, bool useModern = false);
QCoro::Task<> payInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                    InvoiceRecord invoice, PosInvoiceActionCallback callback);
QCoro::Task<> cancelInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                       InvoiceRecord invoice, PosInvoiceActionCallback callback);
QCoro::Task<> deleteDraftInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                            InvoiceRecord invoice, PosInvoiceActionCallback callback);
QCoro::Task<> printInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                      QString invoiceId, PosInvoiceActionCallback callback);
// True when the draft is now the live order.
QCoro::Task<bool> openDraftInvoiceTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                              InvoiceRecord invoice, PosInvoiceActionCallback callback);
QCoro::Task<> sendInvoiceSmsTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                        InvoiceRecord invoice, PosInvoiceActionCallback callback,
                                        bool useModern = false);
QCoro::Task<> sendInvoiceWhatsappTransaction(std::shared_ptr<PosViewContext> view, ProviderContainer& container,
                                             InvoiceRecord invoice, PosInvoiceActionCallback callback,
                                             bool useModern = false);

// After a draft was deleted: every order tab that continued it is emptied, and the live order too when it
// continued it (emptied once), with its table, draft and SMS choice cleared; the kitchen quantities sent
// for the draft are forgotten.
void resetPosAfterDeletedDraft(ProviderContainer& container, const QString& draftId);

}  // namespace orvo
