/*
 * Finds the receipt template, fetches the invoice's print data for it and turns the reply into a
 * preview. Each step waits for the one before it, and the first that yields nothing usable ends
 * the chain with an error text in the answer. The container is held by reference across the waits,
 * so it must outlive the task.
 */
#include "features/pos/transactions/invoice_receipt_preview.h"

#include "core/models/api_exception.h"
#include "core/printing/service/pos_print_service.h"
#include "core/providers/invoices_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/invoices_api.h"
#include "core/utils/api_json.h"
#include "platform/reactive/provider_container.h"

namespace orvo {

QCoro::Task<std::optional<QString>> resolveReceiptTemplateId(ProviderContainer& container) {
  // The coroutine holds its own shared pointer, so the service stays alive until the wait is over.
  const std::shared_ptr<PosPrintService> printing = container.read(posPrintServiceProvider);
  auto resolving = printing->resolveReceiptTemplateId();
  co_return co_await std::move(resolving);
}

QCoro::Task<InvoiceReceiptPreviewAnswer> loadInvoiceReceiptPreview(ProviderContainer& container, QString invoiceId) {
  try {
    auto resolving = resolveReceiptTemplateId(container);
    const std::optional<QString> templateId = co_await std::move(resolving);
    // A template id of blanks counts as none, so no request goes out for it.
    if (!templateId || templateId->trimmed().isEmpty()) {
      co_return InvoiceReceiptPreviewAnswer{QStringLiteral("Select a receipt template in Printer settings."), std::nullopt};
    }
    const std::shared_ptr<InvoicesApi> invoices = container.read(invoicesApiProvider);
    auto fetching = invoices->fetchPrintJson(invoiceId, templateId->trimmed());
    const Json body = co_await std::move(fetching);
    PosTemplatePreview preview = PosTemplatePreview::fromApiBody(body);
    if (!preview.hasContent()) {
      co_return InvoiceReceiptPreviewAnswer{QStringLiteral("No printable content for this invoice."), std::nullopt};
    }
    co_return InvoiceReceiptPreviewAnswer{std::nullopt, std::move(preview)};
  } catch (const ApiException& e) {
    // A handler may co_return but not co_await, so nothing can be fetched from here.
    co_return InvoiceReceiptPreviewAnswer{e.message(), std::nullopt};
  } catch (const std::exception& e) {
    co_return InvoiceReceiptPreviewAnswer{ApiJson::messageFor(e), std::nullopt};
  }
}

}  // namespace orvo
