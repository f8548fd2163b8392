#include "core/printing/service/pos_print_service.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPair>

#include <algorithm>
#include <exception>
#include <functional>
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
#include "core/printing/template_html_page.h"
#include "core/printing/thermal_print_text.h"
#include "core/printing/widget_png_capture.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/pos_templates_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoices_api.h"
#include "core/services/pos_templates_api.h"
#include "core/utils/clamp_safe.h"
#include "core/utils/invoice_readers.h"
#include "core/settings/models/printer_config.h"
#include "core/settings/providers/app_settings_notifier.h"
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

bool isRenderError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const PrintRenderError&) {
    return true;
  } catch (...) {
  }
  return false;
}

// A page that did not render, as the cashier hears it: that it did not, and why. The fixed English words are
// set apart (left-to-right isolate) so that they keep their full stop in a right-to-left sentence.
QString renderFailureText(std::exception_ptr error) {
  const QString failed = QString::fromLatin1(kRenderFailed);
  const QString reason = failureText(error);
  if (reason == failed || reason == QLatin1String(kPrintFailed)) return failed;
  return QChar(0x2066) + failed + QChar(0x2069) + QLatin1Char(' ') + reason;
}

PrintResult failureOr(const std::optional<QString>& message, const char* fallback) {
  return PrintResult::failure(message && !message->isEmpty() ? *message : QString::fromLatin1(fallback));
}

// One send to a printer: the bytes and, for a document queue, the page it prints instead.
struct PrinterSend {
  QByteArray bytes;
  std::optional<QByteArray> pngFallback;
};

// What a print over several printers (or several tickets) comes to: the sends that went out and the
// last failure's text, and whether that text says why the page itself was not made. A later failure
// replaces an earlier one.
struct SendTally {
  int sent = 0;
  std::optional<QString> lastFailure;
  bool lastFailureIsPage = false;

  void add(const PrintResult& result) {
    if (result.success) {
      sent += result.count;
    } else {
      fail(result.message, result.templateRefused);
    }
  }
  void fail(std::optional<QString> message, bool page = false) {
    lastFailure = std::move(message);
    lastFailureIsPage = page;
  }
  PrintResult result(const char* fallback) const {
    if (sent > 0) return PrintResult::ok(sent);
    if (lastFailureIsPage && lastFailure) return PrintResult::refusedTemplate(*lastFailure);
    return failureOr(lastFailure, fallback);
  }
};

// How a printer's sends go on after one of them.
enum class SendRule {
  everySend,         // every send is tried, whatever the one before gave
  stopAtFailure,     // the printer stops at its first failed send
  firstSuccessEnds,  // the first send that goes out ends the whole print
};

struct SendPlan {
  SendRule rule = SendRule::everySend;
  const char* fallback = kPrintFailed;  // the failure text when no failure says more
  const char* notDrawn = nullptr;       // the warning when a printer's sends could not be made
  // With it, a page that does not render fails as kRenderFailed with the reason after it, and warns this.
  const char* notRendered = nullptr;
};

// The sends of one printer, in order. A failure to make them is thrown (or fails the task).
using PrinterSends = std::function<QCoro::Task<QList<PrinterSend>>(SavedPrinterDevice)>;

QCoro::Task<QList<PrinterSend>> ready(QList<PrinterSend> sends) { co_return sends; }

// The one loop of every print: each printer in order gets its sends; a printer whose sends cannot be made
// is passed over (its failure kept) and never keeps the next one from printing.
QCoro::Task<PrintResult> sendToPrinters(std::shared_ptr<PosReceiptTransport> transport, QList<SavedPrinterDevice> printers,
                                        PrinterSends sendsFor, SendPlan plan) {
  SendTally tally;
  for (const SavedPrinterDevice& printer : printers) {
    QList<PrinterSend> sends;
    try {
      auto making = sendsFor(printer);
      sends = co_await std::move(making);
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      if (plan.notRendered && isRenderError(error)) {
        qCWarning(lcPrintService) << plan.notRendered << printer.id;
        tally.fail(renderFailureText(error), true);
      } else {
        tally.fail(failureText(error));
        if (plan.notDrawn) qCWarning(lcPrintService) << plan.notDrawn << printer.id;
      }
      continue;
    }
    for (const PrinterSend& send : sends) {
      auto sending = transport->sendRaw(printer, send.bytes, send.pngFallback);
      const PrinterPrintResult result = co_await std::move(sending);
      if (result.success) {
        ++tally.sent;
        if (plan.rule == SendRule::firstSuccessEnds) co_return PrintResult::ok(tally.sent);
        continue;
      }
      tally.fail(result.message);
      if (plan.rule == SendRule::stopAtFailure) break;
    }
  }
  co_return tally.result(plan.fallback);
}

// The page rendered last within one call, for the width it was rendered at; the same for the page's
// raster job.
struct PageCache {
  int widthMm = 0;
  QByteArray png;
  int rasterWidthMm = 0;
  QByteArray raster;
};

QCoro::Task<QByteArray> pageFor(PosTemplatePreview preview, int widthMm, std::shared_ptr<PageCache> cache) {
  if (!cache->png.isEmpty() && cache->widthMm == widthMm) co_return cache->png;
  QByteArray png = co_await PosTemplatePreviewPngRenderer::render(std::move(preview), widthMm);
  cache->widthMm = widthMm;
  cache->png = png;
  co_return png;
}

// An HTML page drawn for one paper width and kind of printer: its bytes, or why it could not be drawn.
struct HtmlSend {
  QByteArray bytes;
  std::exception_ptr error;
};

// What every printer's receipt is drawn from within one call.
struct ReceiptDrawing {
  PosTemplatePreview preview;
  PrinterConfig config;
  ArabicPrintMode arabicMode{};
  bool exactLayout = false;
  bool htmlOnly = false;  // no blocks or sections: the page is the HTML as the preview shows it
  int copies = 1;
  std::shared_ptr<PageCache> page;
  // An HTML-only receipt's pages, drawn before any printer gets one: by paper width, then whether the
  // printer is a document queue (which takes the PNG page).
  QHash<QPair<int, bool>, HtmlSend> htmlPages;
};

// Lays out the HTML-only receipt's page for each paper width and kind of printer among `printers`, in the
// layout process. A page too large or too slow to lay out, or no layout process to lay it out, refuses the
// whole print (nothing is printed); any other failure stays with the printers of that width.
QCoro::Task<std::optional<QString>> drawHtmlPages(std::shared_ptr<ReceiptDrawing> drawing, QList<SavedPrinterDevice> printers) {
  const QString html = drawing->preview.html.value_or(QString());
  for (const SavedPrinterDevice& printer : printers) {
    const int mm = thermal_paper_width::widthMm(printer.paperWidth);
    const QPair<int, bool> key(mm, PosPrintService::isDocumentQueue(printer));
    if (drawing->htmlPages.contains(key)) continue;
    HtmlSend send;
    try {
      auto drawingPage = key.second ? TemplateHtmlPage::pngOffThread(html, mm) : TemplateHtmlPage::escPosOffThread(html, mm);
      send.bytes = co_await std::move(drawingPage);
    } catch (const LayoutOverBudgetError& error) {
      co_return error.message();
    } catch (const LayoutUnavailableError& error) {
      co_return error.message();
    } catch (...) {
      send.error = std::current_exception();
    }
    drawing->htmlPages.insert(key, send);
  }
  co_return std::nullopt;
}

// The receipt's copies for one printer: the PNG page for a document queue, the page as a raster where the
// layout needs exact drawing, else the hybrid encoding with the printer's own margins.
QCoro::Task<QList<PrinterSend>> receiptSends(std::shared_ptr<const ReceiptDrawing> drawing, SavedPrinterDevice printer) {
  const int mm = thermal_paper_width::widthMm(printer.paperWidth);
  PrinterSend receipt;
  if (drawing->htmlOnly) {
    const bool documentQueue = PosPrintService::isDocumentQueue(printer);
    const HtmlSend page = drawing->htmlPages.value(QPair<int, bool>(mm, documentQueue));
    if (page.error) std::rethrow_exception(page.error);
    if (documentQueue) {
      receipt.pngFallback = page.bytes;
    } else {
      receipt.bytes = page.bytes;
    }
  } else if (PosPrintService::isDocumentQueue(printer)) {
    receipt.pngFallback = co_await pageFor(drawing->preview, mm, drawing->page);
  } else if (drawing->exactLayout) {
    // Drawn band by band straight into the raster: a long page never becomes one huge image.
    const std::shared_ptr<PageCache> page = drawing->page;
    if (page->raster.isEmpty() || page->rasterWidthMm != mm) {
      page->raster = co_await PosTemplatePreviewPngRenderer::renderEscPos(drawing->preview, mm);
      page->rasterWidthMm = mm;
    }
    receipt.bytes = page->raster;
  } else {
    const PrinterConfig config = drawing->config.copyWith({.marginTop = printer.marginTop,
                                                           .marginBottom = printer.marginBottom,
                                                           .marginLeft = printer.marginLeft,
                                                           .marginRight = printer.marginRight});
    receipt.bytes = co_await PosTemplateHybridEscPosEncoder::encode(drawing->preview, drawing->arabicMode, config, mm);
  }
  QList<PrinterSend> copies(drawing->copies, receipt);
  co_return copies;
}

// A raster of the page for a printer that is not a document queue.
QCoro::Task<QList<PrinterSend>> rasterSend(QByteArray png, int widthMm) {
  auto encoding = InvoicePngEscPosEncoder::encodePngBytes(std::move(png), widthMm);
  const QByteArray bytes = co_await std::move(encoding);
  QList<PrinterSend> sends{PrinterSend{bytes, std::nullopt}};
  co_return sends;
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
  const QList<PrinterSend> sends(std::max(0, copies), PrinterSend{bytes, pngFallback});
  PrinterSends sendsFor = [sends](SavedPrinterDevice) { return ready(sends); };
  auto sending = sendToPrinters(ref_.read(posReceiptTransportProvider), {printer}, std::move(sendsFor),
                                SendPlan{.rule = SendRule::stopAtFailure, .fallback = kPrintFailed});
  co_return co_await std::move(sending);
}

QCoro::Task<PosPrintService::SummaryPrinters> PosPrintService::summaryPrinters() {
  SummaryPrinters printers;
  const std::optional<PrintJobSetting> receipt = job(QString::fromLatin1(PrintJobSetting::kReceipt));
  if (!receipt || !receipt->enabled) {
    printers.refusal = PrintResult::failure(QString::fromLatin1(kReceiptDisabled));
    co_return printers;
  }
  printers.facade = ref_.read(printerFacadeProvider);
  co_await printers.facade->ensureLoaded();
  printers.targets = printers.facade->invoicePrinters();
  if (printers.targets.isEmpty()) printers.refusal = PrintResult::failure(QString::fromLatin1(kNoReceiptPrinterShort));
  co_return printers;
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

    auto drawing = std::make_shared<ReceiptDrawing>();
    drawing->copies = clampSafe(receipt->config.numberOfCopies, 1, 10);
    co_await printers->ensureLoaded();
    drawing->arabicMode = printers->arabicPrintMode();
    drawing->exactLayout = PosPrintBlockUtils::previewNeedsExactPngLayout(preview.renderItems());
    drawing->htmlOnly = preview.renderItems().empty();
    if (drawing->htmlOnly) {
      // A page too heavy to lay out is not drawn for any printer: the cashier is told why.
      if (std::optional<QString> refused = TemplateHtmlPage::refusal(preview.html.value_or(QString()),
                                                                     TemplateHtmlPage::LayoutUse::print)) {
        qCWarning(lcPrintService) << "receipt template too large to lay out";
        co_return PrintResult::refusedTemplate(*refused);
      }
    }
    drawing->preview = std::move(preview);
    drawing->config = receipt->config;
    drawing->page = std::make_shared<PageCache>();
    if (drawing->htmlOnly) {
      auto laying = drawHtmlPages(drawing, printers->invoicePrinters());
      if (const std::optional<QString> refused = co_await std::move(laying)) {
        qCWarning(lcPrintService) << "receipt template refused by its layout";
        co_return PrintResult::refusedTemplate(*refused);
      }
    }

    PrinterSends sendsFor = [drawing](SavedPrinterDevice printer) { return receiptSends(drawing, std::move(printer)); };
    auto sending = sendToPrinters(ref_.read(posReceiptTransportProvider), printers->invoicePrinters(), std::move(sendsFor),
                                  SendPlan{.rule = SendRule::stopAtFailure,
                                           .fallback = kPrintFailed,
                                           .notDrawn = "receipt not encoded for printer",
                                           .notRendered = "receipt page not rendered for printer"});
    co_return co_await std::move(sending);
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

    // Drawn per printer (its line styles, margins and paper); every copy is tried even after one fails.
    PrinterSends sendsFor = [ticket = *slip, copies](SavedPrinterDevice printer) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      PrinterSend send{KitchenSlipEscPosEncoder::encode(ticket, printer.kotFonts, printer.marginTop, printer.marginBottom, mm),
                       std::nullopt};
      if (isDocumentQueue(printer)) {
        send.pngFallback = ReceiptPngRenderer::renderKitchenSlip(KitchenSlipEscPosEncoder::drawingOf(ticket), printer.kotFonts, mm);
      }
      return ready(QList<PrinterSend>(copies, send));
    };
    auto sending = sendToPrinters(ref_.read(posReceiptTransportProvider), chosen, std::move(sendsFor),
                                  SendPlan{.rule = SendRule::everySend,
                                           .fallback = kKitchenPrintFailed,
                                           .notDrawn = "kitchen ticket not drawn for printer"});
    const PrintResult result = co_await std::move(sending);
    if (remember) {
      try {
        ref_.read(lastKitchenSlipStorageProvider)->save(text, chosen);
      } catch (...) {
        qCWarning(lcPrintService) << "last kitchen ticket not kept";
      }
    }
    co_return result;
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
    SendTally tally;
    for (const auto& [text, targets] : tickets) {
      auto printing = printKitchenSlip(text, std::optional<QList<SavedPrinterDevice>>(targets), false);
      const PrintResult result = co_await std::move(printing);
      tally.add(result);
    }
    co_return tally.result(kKitchenPrintFailed);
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
    QList<PrinterSend> pulses;
    for (const QByteArray& pulse : drawerPulses()) pulses.append(PrinterSend{pulse, std::nullopt});
    PrinterSends sendsFor = [pulses](SavedPrinterDevice) { return ready(pulses); };
    auto sending = sendToPrinters(ref_.read(posReceiptTransportProvider), targets, std::move(sendsFor),
                                  SendPlan{.rule = SendRule::firstSuccessEnds, .fallback = kDrawerFailed});
    co_return co_await std::move(sending);
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

QCoro::Task<PrintResult> PosPrintService::printDailySalesSummary(QString branchName, QString cashierName,
                                                                 QString dateText, QString shiftText,
                                                                 DailySalesSummaryPayload payload) {
  try {
    auto loading = summaryPrinters();
    const SummaryPrinters printers = co_await std::move(loading);
    if (printers.refusal) co_return *printers.refusal;
    const bool arabicAsImage = printers.facade->arabicPrintMode() == ArabicPrintMode::image;

    // In the columns of each printer's paper; a raster where the printer needs one, else tagged text.
    PrinterSends sendsFor = [&](SavedPrinterDevice printer) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      const bool documentQueue = isDocumentQueue(printer);
      const QString text = daily_summary::buildDailySalesSummaryTaggedText(
          payload, daily_summary::columnsForPaper(mm), branchName, cashierName, dateText, shiftText);
      if (documentQueue || (arabicAsImage && ThermalPrintText::containsArabic(text))) {
        const QByteArray png = ReceiptPngRenderer::renderStyledTextLines(
            EscPosTaggedText::toStyledLines(text), mm, dailySummaryFontPx(documentQueue, mm), !documentQueue);
        if (!documentQueue) return rasterSend(png, mm);
        return ready({PrinterSend{QByteArray(), png}});
      }
      return ready({PrinterSend{EscPosTaggedText::encode(text, marginsOf(printer), mm), std::nullopt}});
    };
    auto sending = sendToPrinters(ref_.read(posReceiptTransportProvider), printers.targets, std::move(sendsFor),
                                  SendPlan{.fallback = kPrintFailed, .notDrawn = "daily summary not drawn for printer"});
    co_return co_await std::move(sending);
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
    auto loading = summaryPrinters();
    const SummaryPrinters printers = co_await std::move(loading);
    if (printers.refusal) co_return *printers.refusal;
    // Printer text has no Arabic letters: a summary holding some (names, or a back end answering in Arabic)
    // is drawn as the daily summary is, when the Arabic print mode draws.
    const bool drawArabic =
        printers.facade->arabicPrintMode() == ArabicPrintMode::image && ThermalPrintText::containsArabic(text);

    // Tagged text; a document queue prints the plain lines, left-aligned and not bold, instead.
    PrinterSends sendsFor = [&text, drawArabic](SavedPrinterDevice printer) {
      const int mm = thermal_paper_width::widthMm(printer.paperWidth);
      if (drawArabic && !isDocumentQueue(printer)) {
        return rasterSend(ReceiptPngRenderer::renderStyledTextLines(EscPosTaggedText::toStyledLines(text), mm,
                                                                    dailySummaryFontPx(false, mm), true),
                          mm);
      }
      PrinterSend send{EscPosTaggedText::encode(text, marginsOf(printer), mm), std::nullopt};
      if (isDocumentQueue(printer)) {
        QList<ReceiptStyledLine> plain;
        for (const QString& line : EscPosTaggedText::toPlainLines(text)) {
          plain.append(ReceiptStyledLine{line, false, ReceiptLineAlign::left});
        }
        send.pngFallback = ReceiptPngRenderer::renderStyledTextLines(plain, mm, 14, false);
      }
      return ready({send});
    };
    auto sending = sendToPrinters(ref_.read(posReceiptTransportProvider), printers.targets, std::move(sendsFor),
                                  SendPlan{.fallback = kPrintFailed, .notDrawn = "session summary not drawn for printer"});
    co_return co_await std::move(sending);
  } catch (...) {
    co_return PrintResult::failure(failureText(std::current_exception()));
  }
}

}  // namespace orvo
