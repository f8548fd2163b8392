/*
 * Builds the order types client from the HTTP client of the current API client and from the
 * session store, watching both so that neither is kept after its provider replaces it.
 */
#include "core/providers/sale_api_providers.h"

#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/order_types_api.h"

namespace orvo::providers {

std::shared_ptr<OrderTypesApi> buildOrderTypesApi(Ref& ref) {
  return std::make_shared<OrderTypesApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<OrderTypesApi>> orderTypesApiProvider{
    providers::buildOrderTypesApi, {.name = QStringLiteral("orderTypesApiProvider")}};

}  // namespace orvo
