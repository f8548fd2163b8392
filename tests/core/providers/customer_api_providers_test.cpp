/*
 * Checks that the customer, custom field and invoice clients are rebuilt after the API client is
 * invalidated, and that the customer client also follows the session store.
 */
#include <gtest/gtest.h>

#include "core/providers/customer_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/providers/invoices_api_provider.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo {
namespace {

TEST(ResourceClientProviders, RebuiltWithTheApiClientAndTheSessionStore) {
  ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(PreferenceStore::inMemory()),
                               secretStoreProvider.overrideWithValue(std::make_shared<InMemorySecretStore>())}};
  const auto customers = container.read(customersApiProvider);
  const auto fields = container.read(customFieldsApiProvider);
  const auto invoices = container.read(invoicesApiProvider);
  ASSERT_TRUE(customers);
  ASSERT_TRUE(fields);
  ASSERT_TRUE(invoices);
  // Reading again without an invalidation returns the same object, so the differences below come
  // from the invalidation.
  EXPECT_EQ(container.read(customersApiProvider), customers);

  container.invalidate(apiClientProvider);
  const auto afterClient = container.read(customersApiProvider);
  EXPECT_NE(afterClient, customers);
  EXPECT_NE(container.read(customFieldsApiProvider), fields);
  EXPECT_NE(container.read(invoicesApiProvider), invoices);

  container.invalidate(sessionStorageProvider);
  // The comparison is with the client read after the first invalidation; the original one already
  // differs and would prove nothing about the session store.
  EXPECT_NE(container.read(customersApiProvider), afterClient);
}

}  // namespace
}  // namespace orvo
