/*
 * Builds the customer repository over the local data source, which itself watches the preference
 * store, so replacing that store renews the whole chain down to this repository.
 */
#include "core/providers/customer_repository_provider.h"

#include "core/providers/app_providers.h"
#include "core/repositories/customer_repository.h"

namespace orvo::providers {

std::shared_ptr<CustomerRepository> buildCustomerRepository(Ref& ref) {
  return std::make_shared<CustomerRepository>(ref.watch(localDataSourceProvider));
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider{
    providers::buildCustomerRepository, {.name = QStringLiteral("customerRepositoryProvider")}};

}  // namespace orvo
