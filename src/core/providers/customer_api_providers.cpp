/*
 * Builds the customers and custom-fields clients over the current ApiClient's HTTP client and the
 * session storage.
 */
#include "core/providers/customer_api_providers.h"

#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/custom_fields_api.h"
#include "core/services/customers_api.h"

namespace orvo::providers {

std::shared_ptr<CustomersApi> buildCustomersApi(Ref& ref) {
  // The session storage is watched by apiClientProvider too, so replacing it renews both arguments
  // together and the client does not pair a new HTTP client with an old session store.
  return std::make_shared<CustomersApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

std::shared_ptr<CustomFieldsApi> buildCustomFieldsApi(Ref& ref) {
  return std::make_shared<CustomFieldsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<CustomersApi>> customersApiProvider{
    providers::buildCustomersApi, {.name = QStringLiteral("customersApiProvider")}};
const Provider<std::shared_ptr<CustomFieldsApi>> customFieldsApiProvider{
    providers::buildCustomFieldsApi, {.name = QStringLiteral("customFieldsApiProvider")}};

}  // namespace orvo
