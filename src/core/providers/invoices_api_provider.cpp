/*
 * Builds the invoices client from the current ApiClient's HTTP client and the session storage,
 * both watched so that neither can go stale inside a kept client.
 */
#include "core/providers/invoices_api_provider.h"

#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/invoices_api.h"

namespace orvo::providers {

std::shared_ptr<InvoicesApi> buildInvoicesApi(Ref& ref) {
  return std::make_shared<InvoicesApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<InvoicesApi>> invoicesApiProvider{
    providers::buildInvoicesApi, {.name = QStringLiteral("invoicesApiProvider")}};

}  // namespace orvo
