#pragma once

// The one object through which the program prints documents. It keeps no state between calls: each call
// reads the settings record, the printer facade, the back-end clients and the transport from the
// provider container. Nothing here throws: a disabled job, a missing printer or template, a failed
// back-end call, a page that does not render and a printer that does not answer all end as a PrintResult,
// and a printer that fails never keeps the next one from printing.
#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "core/models/cash_movement.h"
#include "core/models/cashier_session.h"
#include "core/models/daily_sales_summary_payload.h"
#include "core/printing/print_result.h"
#include "core/utils/json.h"
#include "core/settings/models/print_job_setting.h"
#include "core/settings/printers/saved_printer_device.h"
#include "platform/reactive/ref.h"

namespace orvo {

class PrinterFacade;

// The named arguments of PosPrintService::printInvoice.
struct PrintInvoiceOptions {
  std::optional<QString> posTemplateId{};  // the server template; blank uses the settings' or the server's
  bool unpaidDraft = false;                // the unpaid bill of a draft invoice
};

class PosPrintService {
public:
  // A ref of a provider that lives as long as the container (posPrintServiceProvider's own).
  explicit PosPrintService(Ref ref);
  virtual ~PosPrintService() = default;

  // The invoice's print data through the receipt template, on every receipt printer in saved order, in the
  // receipt job's number of copies (1..10). Succeeds when at least one copy went out; `count` is the number
  // of copies sent over all printers.
  QCoro::Task<PrintResult> printInvoice(QString invoiceId, PrintInvoiceOptions options = {});
  // printInvoice of the remembered last invoice.
  QCoro::Task<PrintResult> reprintLastInvoice();

  // A kitchen ticket text on the given printers (those of its category), else on the kitchen printers,
  // else on the receipt printers; drawn per printer with its line styles, margins and paper, sent in the
  // kitchen copies (1..99), every copy tried even after one fails. Succeeds when a copy went out; `count`
  // is the copies sent. The text is kept for the reprint whatever the sends give.
  // Virtual so that a test can read every ticket as it is handed over, before it is drawn.
  virtual QCoro::Task<PrintResult> printKitchenSlipText(QString text,
                                                        std::optional<QList<SavedPrinterDevice>> targets = std::nullopt);
  // Each printer of the last order's tickets gets the last ticket it was sent; without them, the last
  // ticket goes to the kitchen printers (else the receipt printers).
  QCoro::Task<PrintResult> reprintLastKitchen();
  // The drawer pulse through the receipt printers: the first printer and pulse that a printer takes ends
  // it with `count` 1.
  QCoro::Task<PrintResult> kickCashDrawer();
  // The report on every receipt printer in the columns of its paper; header values blank in the report
  // take the given ones.
  QCoro::Task<PrintResult> printDailySalesSummary(QString branchName, QString cashierName, QString dateText,
                                                  QString shiftText, DailySalesSummaryPayload payload);
  // The session's summary (its print block when it has one) on every receipt printer.
  QCoro::Task<PrintResult> printSessionSummaryFromSession(QList<CashMovement> movements, CashierSession session);
  // The print block of a close-session answer on every receipt printer.
  QCoro::Task<PrintResult> printSessionSummaryFromClosePayload(Json payload, qint64 sessionId);
  // A tagged summary text on every receipt printer, once each.
  QCoro::Task<PrintResult> printSessionSummaryTagged(QString text);

  // The drawer pulses tried in order: pin 2 and pin 5 at 50 ms on and off, then pin 2 at 50 ms on and
  // 500 ms off.
  static QList<QByteArray> drawerPulses();

  // The first print job with the id, or none (which counts as a disabled job).
  std::optional<PrintJobSetting> job(const QString& jobId);
  // The settings' receipt template, else the server's default active one, else its first active one, else
  // its first. None when the server lists none. A failed list is thrown.
  QCoro::Task<std::optional<QString>> resolveReceiptTemplateId();
  // The same bytes and fallback up to `copies` times; stops at the first failed send.
  QCoro::Task<PrintResult> sendCopies(SavedPrinterDevice printer, QByteArray bytes, int copies,
                                      std::optional<QByteArray> pngFallback);

  // A printer that gets a PNG page instead of bytes: a usb printer on a document queue.
  static bool isDocumentQueue(const SavedPrinterDevice& printer);

private:
  // The receipt printers a summary prints on, or the refusal when the receipt job is off or none is saved.
  struct SummaryPrinters {
    std::shared_ptr<PrinterFacade> facade;
    QList<SavedPrinterDevice> targets;
    std::optional<PrintResult> refusal;
  };
  QCoro::Task<SummaryPrinters> summaryPrinters();
  QCoro::Task<PrintResult> printKitchenSlip(QString text, std::optional<QList<SavedPrinterDevice>> targets,
                                            bool remember);

  Ref ref_;
};

}  // namespace orvo
