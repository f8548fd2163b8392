#include "core/printing/service/pos_print_service.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "core/models/api_exception.h"
#include "core/models/pos_template.h"
#include "core/models/pos_template_preview.h"
#include "core/printing/category_kot_routing.h"
#include "core/printing/daily_sales_summary_receipt.h"
#include "core/printing/esc_pos_tagged_text.h"
#include "core/printing/invoice_png_esc_pos_encoder.h"
#include "core/printing/kitchen_slip_esc_pos_encoder.h"
#include "core/printing/kitchen_slip_v2.h"
#include "core/printing/pos_print_block_utils.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/pos_template_hybrid_esc_pos_encoder.h"
#include "core/printing/pos_template_preview_png_renderer.h"
#include "core/printing/print_render_error.h"
#include "core/printing/printer_facade.h"
#include "core/printing/receipt_png_renderer.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/printing/service/last_kitchen_slip_storage.h"
#include "core/printing/session_summary_receipt.h"
#include "core/printing/thermal_print_text.h"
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
constexpr auto kKitchenDisabled = "Kitchen ticket printing is disabled in Print settings.";
constexpr auto kNothingOnKitchenTicket = "Nothing to print on kitchen ticket.";
constexpr auto kNoKitchenPrinter = "No kitchen printer configured. Add a kitchen or receipt printer in Print settings.";
constexpr auto kKitchenPrintFailed = "Kitchen print failed";
constexpr auto kNoKitchenTicketToReprint = "No kitchen ticket to reprint.";
constexpr auto kDrawerFailed = "Could not send drawer command.";
constexpr auto kReceiptDisabled = "Receipt printing is disabled in Print settings.";
constexpr auto kNoReceiptPrinterShort = "No receipt printer configured.";
constexpr auto kNoSessionSummary = "Could not build session summary print.";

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

PrintResult failureOr(const std::optional<QString>& message, const char* fallback) {
  return PrintResult::failure(message && !message->isEmpty() ? *message : QString::fromLatin1(fallback));
}

EscPosTaggedText::Margins marginsOf(const SavedPrinterDevice& printer) {
  return {.top = printer.marginTop, .bottom = printer.marginBottom, .left = printer.marginLeft, .right = printer.marginRight};
}

// The drawn size of the daily summary: 14 on a document queue, else by paper.
double dailySummaryFontPx(bool documentQueue, int paperWidthMm) {
  if (documentQueue) return 14;
  if (paperWidthMm <= 58) return 26;
  if (paperWidthMm <= 70) return 28;
  return 30;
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

QList<QByteArray> PosPrintService::drawerPulses() {
  return {QByteArray("\x1b\x70\x00\x19\x19", 5), QByteArray("\x1b\x70\x01\x19\x19", 5),
          QByteArray("\x1b\x70\x00\x19\xfa", 5)};
}

QCoro::Task<PrintResult> PosPrintService::printKitchenSlipText(QString text,
                                                               std::optional<QList<SavedPrinterDevice>> targets) {
  // Named first: GCC 12 destroys values built inside a co_await expression twice.
  auto printing = printKitchenSlip(std::move(text), std::move(targets), true);
  co_return co_await std::move(printing);
}

QCoro::Task<PrintResult> PosPrintService::printKitchenSlip(QString text, std::optional<QList<SavedPrinterDevice>> targets,
                                                           bool remember) {
  try {
    const std::optional<PrintJobSetting> kitchen = job(QString::fromLatin1(PrintJobSetting::kKitchenTicket));
    if (!kitchen || !kitchen->enabled) co_return PrintResult::failure(QString::fromLatin1(kKitchenDisabled));
    const std::optional<ParsedKitchenSlipV2> slip = parseKitchenSlipV2(text);
    if (!slip || slip->itemLines.isEmpty()) co_return PrintResult::failure(QString::fromLatin1(kNothingOnKitchenTicket));

    const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
    co_await printers->ensureLoaded();
    const QList<SavedPrinterDevice> chosen =
        targets && !targets->isEmpty() ? *targets : printers->resolveKitchenTargets();
    if (chosen.isEmpty()) co_return PrintResult::failure(QString::fromLatin1(kNoKitchenPrinter));
    const int copies = clampSafe(printers->kitchenPrintQty(), 1, 99);
    const std::shared_ptr<PosReceiptTransport> transport = ref_.read(posReceiptTransportProvider);

    int sent = 0;
    std::optional<QString> lastFailure;
    for (const SavedPrinterDevice& printer : chosen) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      QByteArray bytes;
      std::optional<QByteArray> fallback;
      try {
        bytes = KitchenSlipEscPosEncoder::encode(*slip, printer.kotFonts, printer.marginTop, printer.marginBottom, mm);
        if (isDocumentQueue(printer)) {
          fallback = ReceiptPngRenderer::renderKitchenSlip(KitchenSlipEscPosEncoder::drawingOf(*slip), printer.kotFonts, mm);
        }
      } catch (...) {
        // This printer's ticket could not be drawn; the next printer may still print.
        lastFailure = failureText(std::current_exception());
        qCWarning(lcPrintService) << "kitchen ticket not drawn for printer" << printer.id;
        continue;
      }
      for (int copy = 0; copy < copies; ++copy) {
        auto sending = transport->sendRaw(printer, bytes, fallback);
        const PrinterPrintResult result = co_await std::move(sending);
        if (result.success) {
          ++sent;
        } else {
          lastFailure = result.message;
        }
      }
    }
    if (remember) {
      try {
        if (!ref_.read(lastKitchenSlipStorageProvider)->save(text, chosen)) {
          qCWarning(lcPrintService) << "last kitchen ticket not kept";
        }
      } catch (...) {
        qCWarning(lcPrintService) << "last kitchen ticket not kept";
      }
    }
    if (sent > 0) co_return PrintResult::ok(sent);
    co_return failureOr(lastFailure, kKitchenPrintFailed);
  } catch (...) {
    qCWarning(lcPrintService) << "kitchen ticket print failed";
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

QCoro::Task<PrintResult> PosPrintService::reprintLastKitchen() {
  QList<std::pair<QString, QString>> byPrinter;
  std::optional<QString> last;
  std::shared_ptr<PrinterFacade> printers;
  try {
    const std::shared_ptr<LastKitchenSlipStorage> storage = ref_.read(lastKitchenSlipStorageProvider);
    byPrinter = storage->readByPrinter();
    last = storage->read();
    printers = ref_.read(printerFacadeProvider);
    co_await printers->ensureLoaded();
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }

  // Each printer its own last ticket: printers that were sent the same text share one print.
  QList<std::pair<QString, QList<SavedPrinterDevice>>> tickets;
  for (const auto& [id, text] : byPrinter) {
    const std::optional<SavedPrinterDevice> printer = CategoryKotRouting::findPrinter(id, *printers);
    if (!printer || text.trimmed().isEmpty()) continue;
    auto same = std::find_if(tickets.begin(), tickets.end(), [&](const auto& entry) { return entry.first == text; });
    if (same == tickets.end()) {
      tickets.append({text, {}});
      same = std::prev(tickets.end());
    }
    const bool taken = std::any_of(same->second.cbegin(), same->second.cend(),
                                   [&](const SavedPrinterDevice& p) { return p.id == printer->id; });
    if (!taken) same->second.append(*printer);
  }
  if (!tickets.isEmpty()) {
    int sent = 0;
    std::optional<QString> lastFailure;
    for (const auto& [text, targets] : tickets) {
      auto printing = printKitchenSlip(text, std::optional<QList<SavedPrinterDevice>>(targets), false);
      const PrintResult result = co_await std::move(printing);
      if (result.success) {
        sent += result.count;
      } else {
        lastFailure = result.message;
      }
    }
    if (sent > 0) co_return PrintResult::ok(sent);
    co_return failureOr(lastFailure, kKitchenPrintFailed);
  }

  if (!last || last->trimmed().isEmpty()) co_return PrintResult::failure(QString::fromLatin1(kNoKitchenTicketToReprint));
  auto printing = printKitchenSlipText(*last, std::nullopt);
  co_return co_await std::move(printing);
}

QCoro::Task<PrintResult> PosPrintService::kickCashDrawer() {
  try {
    const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
    co_await printers->ensureLoaded();
    const QList<SavedPrinterDevice> targets = printers->resolveInvoiceTargets();
    if (targets.isEmpty()) co_return PrintResult::noReceiptPrinter();
    const std::shared_ptr<PosReceiptTransport> transport = ref_.read(posReceiptTransportProvider);
    std::optional<QString> lastFailure;
    for (const SavedPrinterDevice& printer : targets) {
      for (const QByteArray& pulse : drawerPulses()) {
        auto sending = transport->sendRaw(printer, pulse, std::nullopt);
        const PrinterPrintResult result = co_await std::move(sending);
        if (result.success) co_return PrintResult::ok(1);
        lastFailure = result.message;
      }
    }
    co_return failureOr(lastFailure, kDrawerFailed);
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

QCoro::Task<PrintResult> PosPrintService::printDailySalesSummary(QString branchName, QString cashierName,
                                                                 QString dateText, QString shiftText,
                                                                 DailySalesSummaryPayload payload) {
  try {
    const std::optional<PrintJobSetting> receipt = job(QString::fromLatin1(PrintJobSetting::kReceipt));
    if (!receipt || !receipt->enabled) co_return PrintResult::failure(QString::fromLatin1(kReceiptDisabled));
    const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
    co_await printers->ensureLoaded();
    const QList<SavedPrinterDevice> targets = printers->invoicePrinters();
    if (targets.isEmpty()) co_return PrintResult::failure(QString::fromLatin1(kNoReceiptPrinterShort));
    const bool arabicAsImage = printers->arabicPrintMode() == ArabicPrintMode::image;
    const std::shared_ptr<PosReceiptTransport> transport = ref_.read(posReceiptTransportProvider);

    int sent = 0;
    std::optional<QString> lastFailure;
    for (const SavedPrinterDevice& printer : targets) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      const bool documentQueue = isDocumentQueue(printer);
      QByteArray bytes;
      std::optional<QByteArray> fallback;
      try {
        const QString text = daily_summary::buildDailySalesSummaryTaggedText(
            payload, daily_summary::columnsForPaper(mm), branchName, cashierName, dateText, shiftText);
        if (documentQueue || (arabicAsImage && ThermalPrintText::containsArabic(text))) {
          const QByteArray png = ReceiptPngRenderer::renderStyledTextLines(
              EscPosTaggedText::toStyledLines(text), mm, dailySummaryFontPx(documentQueue, mm), !documentQueue);
          if (documentQueue) {
            fallback = png;
          } else {
            auto encoding = InvoicePngEscPosEncoder::encodePngBytes(png, mm);
            bytes = co_await std::move(encoding);
          }
        } else {
          bytes = EscPosTaggedText::encode(text, marginsOf(printer), mm);
        }
      } catch (...) {
        lastFailure = failureText(std::current_exception());
        qCWarning(lcPrintService) << "daily summary not drawn for printer" << printer.id;
        continue;
      }
      auto sending = transport->sendRaw(printer, bytes, fallback);
      const PrinterPrintResult result = co_await std::move(sending);
      if (result.success) {
        ++sent;
      } else {
        lastFailure = result.message;
      }
    }
    if (sent > 0) co_return PrintResult::ok(sent);
    co_return failureOr(lastFailure, kPrintFailed);
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

QCoro::Task<PrintResult> PosPrintService::printSessionSummaryFromSession(QList<CashMovement> movements,
                                                                         CashierSession session) {
  QString text;
  try {
    text = session_summary::buildSessionSummaryTaggedTextForPrint(movements, session);
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
  auto printing = printSessionSummaryTagged(std::move(text));
  co_return co_await std::move(printing);
}

QCoro::Task<PrintResult> PosPrintService::printSessionSummaryFromClosePayload(Json payload, qint64 sessionId) {
  std::optional<QString> text;
  try {
    text = session_summary::buildSessionSummaryTaggedTextFromApiPrint(payload, sessionId);
  } catch (...) {
    text.reset();
  }
  if (!text || text->trimmed().isEmpty()) co_return PrintResult::failure(QString::fromLatin1(kNoSessionSummary));
  auto printing = printSessionSummaryTagged(std::move(*text));
  co_return co_await std::move(printing);
}

QCoro::Task<PrintResult> PosPrintService::printSessionSummaryTagged(QString text) {
  try {
    const std::optional<PrintJobSetting> receipt = job(QString::fromLatin1(PrintJobSetting::kReceipt));
    if (!receipt || !receipt->enabled) co_return PrintResult::failure(QString::fromLatin1(kReceiptDisabled));
    const std::shared_ptr<PrinterFacade> printers = ref_.read(printerFacadeProvider);
    co_await printers->ensureLoaded();
    const QList<SavedPrinterDevice> targets = printers->invoicePrinters();
    if (targets.isEmpty()) co_return PrintResult::failure(QString::fromLatin1(kNoReceiptPrinterShort));
    const std::shared_ptr<PosReceiptTransport> transport = ref_.read(posReceiptTransportProvider);

    int sent = 0;
    std::optional<QString> lastFailure;
    for (const SavedPrinterDevice& printer : targets) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      QByteArray bytes;
      std::optional<QByteArray> fallback;
      try {
        bytes = EscPosTaggedText::encode(text, marginsOf(printer), mm);
        if (isDocumentQueue(printer)) {
          QList<ReceiptStyledLine> plain;
          for (const QString& line : EscPosTaggedText::toPlainLines(text)) {
            plain.append(ReceiptStyledLine{line, false, ReceiptLineAlign::left});
          }
          fallback = ReceiptPngRenderer::renderStyledTextLines(plain, mm, 14, false);
        }
      } catch (...) {
        lastFailure = failureText(std::current_exception());
        qCWarning(lcPrintService) << "session summary not drawn for printer" << printer.id;
        continue;
      }
      auto sending = transport->sendRaw(printer, bytes, fallback);
      const PrinterPrintResult result = co_await std::move(sending);
      if (result.success) {
        ++sent;
      } else {
        lastFailure = result.message;
      }
    }
    if (sent > 0) co_return PrintResult::ok(sent);
    co_return failureOr(lastFailure, kPrintFailed);
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

}  // namespace orvo
