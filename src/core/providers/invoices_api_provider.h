#pragma once

// The provider of the invoices client: watches apiClientProvider (taking its HTTP client) and
// sessionStorageProvider, so a new client (after an environment change) or a new session store gives a new
// InvoicesApi.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class InvoicesApi;

namespace providers {
std::shared_ptr<InvoicesApi> buildInvoicesApi(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<InvoicesApi>> invoicesApiProvider;

}  // namespace orvo
