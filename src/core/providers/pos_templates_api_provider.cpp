/*
 * Binds the client's builder to a named provider; the invoices client comes from its own provider
 * instead of being made here, so the templates client uses the same one as other readers in the
 * container.
 */
#include "core/providers/pos_templates_api_provider.h"

#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "core/services/api_client.h"
#include "core/services/pos_templates_api.h"

namespace orvo::providers {

std::shared_ptr<PosTemplatesApi> buildPosTemplatesApi(Ref& ref) {
  return std::make_shared<PosTemplatesApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider),
                                           ref.watch(invoicesApiProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<PosTemplatesApi>> posTemplatesApiProvider{
    providers::buildPosTemplatesApi, {.name = QStringLiteral("posTemplatesApiProvider")}};

}  // namespace orvo
