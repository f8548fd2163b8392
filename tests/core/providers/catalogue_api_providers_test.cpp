/*
 * Checks that the product, add-on group and tax code clients are each built once per container and
 * replaced when the API client they depend on is invalidated.
 */
#include <gtest/gtest.h>

#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/services/addon_groups_api.h"
#include "core/services/products_api.h"
#include "core/services/tax_codes_api.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo {
namespace {

TEST(CatalogueApiProvidersTest, ClientsFollowTheApiClient) {
  // Both stores need a value here, because the API client is built on the session store, which
  // reads them, and neither has a default.
  ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                   std::shared_ptr<PreferenceStore>(PreferenceStore::inMemory())),
                               secretStoreProvider.overrideWithValue(std::make_shared<InMemorySecretStore>())}};
  const std::shared_ptr<ProductsApi> products = container.read(productsApiProvider);
  const std::shared_ptr<AddonGroupsApi> addonGroups = container.read(addonGroupsApiProvider);
  const std::shared_ptr<TaxCodesApi> taxCodes = container.read(taxCodesApiProvider);
  ASSERT_TRUE(products && addonGroups && taxCodes);
  EXPECT_EQ(container.read(productsApiProvider), products);
  // A new client starts with no cached categories.
  EXPECT_TRUE(products->cachedCategories().empty());

  container.invalidate(apiClientProvider);
  // The old clients are still held above, so a new one cannot reuse their address and the pointer
  // comparison is reliable.
  EXPECT_NE(container.read(productsApiProvider), products);
  EXPECT_NE(container.read(addonGroupsApiProvider), addonGroups);
  EXPECT_NE(container.read(taxCodesApiProvider), taxCodes);
}

}  // namespace
}  // namespace orvo
