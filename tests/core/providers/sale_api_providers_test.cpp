/*
 * Checks that the order types client is kept between reads and rebuilt when either the API client
 * or the session store is invalidated.
 */
#include <gtest/gtest.h>

#include "core/providers/global_providers.h"
#include "core/providers/sale_api_providers.h"
#include "core/services/order_types_api.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo {
namespace {

TEST(SaleApiProviders, OrderTypesClientFollowsTheApiClientAndTheSession) {
  ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(PreferenceStore::inMemory()),
                               secretStoreProvider.overrideWithValue(std::make_shared<InMemorySecretStore>())}};
  const auto first = container.read(orderTypesApiProvider);
  ASSERT_TRUE(first);
  EXPECT_EQ(container.read(orderTypesApiProvider), first);

  container.invalidate(apiClientProvider);
  // Read before the second invalidation, so that the last check has a current client to compare
  // with.
  const auto second = container.read(orderTypesApiProvider);
  EXPECT_NE(second, first);

  // The session store lies further up the chain, and invalidating it must reach this client too.
  container.invalidate(sessionStorageProvider);
  EXPECT_NE(container.read(orderTypesApiProvider), second);
}

}  // namespace
}  // namespace orvo
