#pragma once

// The device's own customer list (the preference list "customers_v1"). Watches localDataSourceProvider;
// lives from its first read to the end of the run. It belongs to the device, not to a tenant.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class CustomerRepository;

namespace providers {
std::shared_ptr<CustomerRepository> buildCustomerRepository(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;

}  // namespace orvo
