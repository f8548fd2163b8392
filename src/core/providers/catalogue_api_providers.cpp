/*
 * Builds the catalogue's resource clients, which share one recipe: the HTTP client of the current
 * ApiClient plus the session storage.
 */
#include "core/providers/catalogue_api_providers.h"

#include "core/providers/global_providers.h"
#include "core/services/addon_groups_api.h"
#include "core/services/api_client.h"
#include "core/services/products_api.h"
#include "core/services/tax_codes_api.h"

namespace orvo::providers {

std::shared_ptr<ProductsApi> buildProductsApi(Ref& ref) {
  // http() is taken once, from the ApiClient of this moment, so the watch is what replaces it:
  // with a plain read, this client would stay on the HTTP client of an ApiClient that has since
  // been rebuilt.
  return std::make_shared<ProductsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

std::shared_ptr<AddonGroupsApi> buildAddonGroupsApi(Ref& ref) {
  return std::make_shared<AddonGroupsApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

std::shared_ptr<TaxCodesApi> buildTaxCodesApi(Ref& ref) {
  return std::make_shared<TaxCodesApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

}  // namespace orvo::providers

namespace orvo {

// Defining a provider runs no build; the function given here is called on a read.
const Provider<std::shared_ptr<ProductsApi>> productsApiProvider{
    providers::buildProductsApi, {.name = QStringLiteral("productsApiProvider")}};
const Provider<std::shared_ptr<AddonGroupsApi>> addonGroupsApiProvider{
    providers::buildAddonGroupsApi, {.name = QStringLiteral("addonGroupsApiProvider")}};
const Provider<std::shared_ptr<TaxCodesApi>> taxCodesApiProvider{
    providers::buildTaxCodesApi, {.name = QStringLiteral("taxCodesApiProvider")}};

}  // namespace orvo
