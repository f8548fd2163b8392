#pragma once

// The one object through which the program prints documents. It keeps no state between calls: each call
// reads the settings record, the printer facade, the back-end clients and the transport from the
// provider container. Nothing here throws: a disabled job, a missing printer or template, a failed
// back-end call, a page that does not render and a printer that does not answer all end as a PrintResult,
// and a printer that fails never keeps the next one from printing.
#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

#include "core/printing/print_result.h"
#include "features/settings/models/print_job_setting.h"
#include "features/settings/printers/saved_printer_device.h"
#include "platform/reactive/ref.h"

namespace orvo {

// The named arguments of PosPrintService::printInvoice.
struct PrintInvoiceOptions {
  std::optional<QString> posTemplateId{};  // the server template; blank uses the settings' or the server's
  bool unpaidDraft = false;                // the unpaid bill of a draft invoice
};

class PosPrintService {
public:
  // A ref of a provider that lives as long as the container (posPrintServiceProvider's own).
  explicit PosPrintService(Ref ref);

  // The invoice's print data through the receipt template, on every receipt printer in saved order, in the
  // receipt job's number of copies (1..10). Succeeds when at least one copy went out; `count` is the number
  // of copies sent over all printers.
  QCoro::Task<PrintResult> printInvoice(QString invoiceId, PrintInvoiceOptions options = {});
  // printInvoice of the remembered last invoice.
  QCoro::Task<PrintResult> reprintLastInvoice();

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
  Ref ref_;
};

}  // namespace orvo
