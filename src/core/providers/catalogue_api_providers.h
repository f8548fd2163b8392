#pragma once

// The providers of the catalogue's resource clients: products and categories, add-on groups and tax
// codes. Each watches apiClientProvider and sessionStorageProvider, so a rebuilt API client or session
// store brings a new client (the products client with an empty category cache).
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class AddonGroupsApi;
class ProductsApi;
class TaxCodesApi;

namespace providers {
std::shared_ptr<ProductsApi> buildProductsApi(Ref& ref);
std::shared_ptr<AddonGroupsApi> buildAddonGroupsApi(Ref& ref);
std::shared_ptr<TaxCodesApi> buildTaxCodesApi(Ref& ref);
}  // namespace providers

extern const Provider<std::shared_ptr<ProductsApi>> productsApiProvider;
extern const Provider<std::shared_ptr<AddonGroupsApi>> addonGroupsApiProvider;
extern const Provider<std::shared_ptr<TaxCodesApi>> taxCodesApiProvider;

}  // namespace orvo
