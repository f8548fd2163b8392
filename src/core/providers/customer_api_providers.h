#pragma once

// The providers of the customers and custom-fields clients. Each watches apiClientProvider (taking its HTTP
// client) and sessionStorageProvider, so it is rebuilt whenever either is replaced (for instance after the
// API environment changes).
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class CustomersApi;
class CustomFieldsApi;

namespace providers {
std::shared_ptr<CustomersApi> buildCustomersApi(Ref& ref);
std::shared_ptr<CustomFieldsApi> buildCustomFieldsApi(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<CustomersApi>> customersApiProvider;
extern const Provider<std::shared_ptr<CustomFieldsApi>> customFieldsApiProvider;

}  // namespace orvo
