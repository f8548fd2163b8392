#pragma once

// The provider of the print templates client: built from the API client's HTTP client, the session store
// and the invoices client, so a new client after an environment change gives a new PosTemplatesApi.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class PosTemplatesApi;

namespace providers {
std::shared_ptr<PosTemplatesApi> buildPosTemplatesApi(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<PosTemplatesApi>> posTemplatesApiProvider;

}  // namespace orvo
