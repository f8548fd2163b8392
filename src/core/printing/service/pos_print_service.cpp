#include "core/printing/service/pos_print_service.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <utility>

#include "core/models/api_exception.h"
#include "core/models/pos_template.h"
#include "core/models/pos_template_preview.h"
#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/print_render_error.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/pos_templates_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoices_api.h"
#include "core/services/pos_templates_api.h"
#include "core/utils/clamp_safe.h"
#include "core/utils/invoice_readers.h"
#include "features/settings/providers/app_settings_notifier.h"
#include "platform/async/timeout_exception.h"
#include "platform/system/platform_error.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcPrintService, "orvo.printing")

constexpr auto kPrintFailed = "Print failed";
constexpr auto kRenderFailed = "Could not render receipt for printer.";

// The text of a failure as the cashier sees it, without a class-name prefix.
QString failureText(std::exception_ptr error) {
  QString text;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    text = e.toString();
  } catch (const PrintRenderError& e) {
    text = e.message();
  } catch (const PlatformError& e) {
    text = e.message();
  } catch (const TimeoutException& e) {
    text = QString::fromUtf8(e.what());
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
  }
  const qsizetype prefix = text.indexOf(QLatin1String("ApiException: "));
  if (prefix >= 0) text.remove(prefix, 14);
  text = text.trimmed();
  return text.isEmpty() ? QString::fromLatin1(kPrintFailed) : text;
}

// The page rendered last within one call, for the width it was rendered at.
struct PageCache {
  int widthMm = 0;
  QByteArray png;
};

QCoro::Task<QByteArray> pageFor(PosTemplatePreview preview, int widthMm, std::shared_ptr<PageCache> cache) {
  if (!cache->png.isEmpty() && cache->widthMm == widthMm) co_return cache->png;
  QByteArray png = co_await PosTemplatePreviewPngRenderer::render(std::move(preview), widthMm);
  cache->widthMm = widthMm;
  cache->png = png;
  co_return png;
}

}  // namespace

PosPrintService::PosPrintService(Ref ref) : ref_(std::move(ref)) {}

bool PosPrintService::isDocumentQueue(const SavedPrinterDevice& printer) {
  return printer.kind == PrinterConnectionKind::usb &&
         WindowsSpoolerService::isDocumentPrinter(PosReceiptTransport::queueOf(printer));
}

std::optional<PrintJobSetting> PosPrintService::job(const QString& jobId) {
  for (const PrintJobSetting& entry : ref_.read(appSettingsProvider).printJobs) {
    if (entry.id == jobId) return entry;
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> PosPrintService::resolveReceiptTemplateId() {
  const std::optional<QString> chosen = ref_.read(appSettingsProvider).receiptPosTemplateId;
  if (chosen && !chosen->trimmed().isEmpty()) co_return chosen->trimmed();
  const std::shared_ptr<PosTemplatesApi> templates = ref_.read(posTemplatesApiProvider);
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto fetching = templates->fetchTemplates(QString());
  const QList<PosTemplate> list = co_await std::move(fetching);
  if (list.isEmpty()) co_return std::nullopt;
  for (const PosTemplate& entry : list) {
    if (entry.isDefault && entry.isActive) co_return entry.id;
  }
  for (const PosTemplate& entry : list) {
    if (entry.isActive) co_return entry.id;
  }
  co_return list.first().id;
}

QCoro::Task<PrintResult> PosPrintService::sendCopies(SavedPrinterDevice printer, QByteArray bytes, int copies,
                                                     std::optional<QByteArray> pngFallback) {
  const std::shared_ptr<PosReceiptTransport> transport = ref_.read(posReceiptTransportProvider);
  int sent = 0;
  std::optional<QString> failure;
  for (int copy = 0; copy < copies; ++copy) {
    const PrinterPrintResult result = co_await transport->sendRaw(printer, bytes, pngFallback);
    if (!result.success) {
      failure = result.message;
      break;
    }
    ++sent;
  }
  if (sent > 0) co_return PrintResult::ok(sent);
  co_return PrintResult::failure(failure && !failure->isEmpty() ? *failure : QString::fromLatin1(kPrintFailed));
}

QCoro::Task<PrintResult> PosPrintService::printInvoice(QString invoiceId, PrintInvoiceOptions options) {
  try {
    const std::optional<PrintJobSetting> receipt = job(QString::fromLatin1(PrintJobSetting::kReceipt));
    if (!receipt || !receipt->enabled) co_return PrintResult::receiptJobDisabled();

    const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
    co_await printers->ensureLoaded();
    if (printers->invoicePrinters().isEmpty()) co_return PrintResult::noReceiptPrinter();

    std::optional<QString> templateId;
    if (options.posTemplateId && !options.posTemplateId->trimmed().isEmpty()) {
      templateId = options.posTemplateId->trimmed();
    } else {
      templateId = co_await resolveReceiptTemplateId();
    }
    if (!templateId || templateId->isEmpty()) co_return PrintResult::noReceiptTemplate();

    const std::shared_ptr<InvoicesApi> invoices = ref_.read(invoicesApiProvider);
    const Json body = co_await invoices->fetchPrintJson(invoiceId, *templateId);
    PosTemplatePreview preview = PosTemplatePreview::fromApiBody(body);
    if (options.unpaidDraft) preview = preview.withUnpaidBanner().withDraftRef(resolveDraftTempRef(invoiceId));
    if (!preview.hasContent()) co_return PrintResult::nothingPrintable();

    const int copies = clampSafe(receipt->config.numberOfCopies, 1, 10);
    co_await printers->ensureLoaded();
    const ArabicPrintMode arabicMode = printers->arabicPrintMode();
    const bool exactLayout = PosPrintBlockUtils::previewNeedsExactPngLayout(preview.renderItems());
    auto page = std::make_shared<PageCache>();

    int total = 0;
    std::optional<QString> lastFailure;
    for (const SavedPrinterDevice& printer : printers->invoicePrinters()) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      QByteArray bytes;
      std::optional<QByteArray> fallback;
      try {
        if (isDocumentQueue(printer)) {
          fallback = co_await pageFor(preview, mm, page);
        } else if (exactLayout) {
          const QByteArray png = co_await pageFor(preview, mm, page);
          bytes = co_await InvoicePngEscPosEncoder::encodePngBytes(png, mm);
        } else {
          const PrinterConfig config = receipt->config.copyWith({.marginTop = printer.marginTop,
                                                                 .marginBottom = printer.marginBottom,
                                                                 .marginLeft = printer.marginLeft,
                                                                 .marginRight = printer.marginRight});
          bytes = co_await PosTemplateHybridEscPosEncoder::encode(preview, arabicMode, config, mm);
        }
      } catch (const PrintRenderError&) {
        // This printer's page could not be made; the next printer may still print.
        qCWarning(lcPrintService) << "receipt page not rendered for printer" << printer.id;
        lastFailure = QString::fromLatin1(kRenderFailed);
        continue;
      } catch (...) {
        lastFailure = failureText(std::current_exception());
        qCWarning(lcPrintService) << "receipt not encoded for printer" << printer.id;
        continue;
      }
      const PrintResult sent = co_await sendCopies(printer, bytes, copies, fallback);
      if (sent.success) {
        total += sent.count;
      } else {
        lastFailure = sent.message;
      }
    }
    if (total > 0) co_return PrintResult::ok(total);
    co_return PrintResult::failure(lastFailure && !lastFailure->isEmpty() ? *lastFailure
                                                                          : QString::fromLatin1(kPrintFailed));
  } catch (...) {
    const QString text = failureText(std::current_exception());
    qCWarning(lcPrintService) << "receipt print failed";
    co_return PrintResult::failure(text);
  }
}

QCoro::Task<PrintResult> PosPrintService::reprintLastInvoice() {
  std::optional<QString> last;
  try {
    last = ref_.read(lastInvoiceStorageProvider)->read();
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
  if (!last || last->isEmpty()) co_return PrintResult::nothingToReprint();
  auto printing = printInvoice(*last, PrintInvoiceOptions{});
  co_return co_await std::move(printing);
}

}  // namespace orvo
