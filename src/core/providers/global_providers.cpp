/*
 * Forms the root of the provider graph. The two stores at the bottom have no build and must be
 * overridden before anything above them is read; session storage is built over both, the API
 * client over session storage, and the resource clients over the API client. As each link is
 * watched, replacing a store rebuilds what stands on it.
 */
#include "core/providers/global_providers.h"

#include "core/config/api_config.h"
#include "core/providers/unimplemented_provider_error.h"
#include "core/services/api_client.h"
#include "core/services/auth_api.h"
#include "core/services/branches_api.h"
#include "core/services/companies_api.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/secret_store.h"

namespace orvo::providers {

// Throwing on a read makes a forgotten override show itself at once, with the provider's name,
// instead of passing a null store on to the services above. The return type is there to fit the
// provider's signature.
std::shared_ptr<PreferenceStore> requirePreferenceStore(Ref&) {
  throw UnimplementedProviderError(
      QStringLiteral("sharedPreferencesProvider is not implemented: the preference store must be injected at "
                     "start-up by overriding it."));
}

std::shared_ptr<SecretStore> requireSecretStore(Ref&) {
  throw UnimplementedProviderError(
      QStringLiteral("secretStoreProvider is not implemented: the secret store must be injected at start-up by "
                     "overriding it."));
}

std::shared_ptr<SessionStorage> buildSessionStorage(Ref& ref) {
  return std::make_shared<SessionStorage>(ref.watch(sharedPreferencesProvider), ref.watch(secretStoreProvider));
}

std::shared_ptr<ApiClient> buildApiClient(Ref& ref) {
  // The base URL is a plain value read at build time, not a watched provider, so a change of it
  // does not rebuild the client or the APIs over it.
  return std::make_shared<ApiClient>(ref.watch(sessionStorageProvider), ApiConfig::baseUrl());
}

std::shared_ptr<AuthApi> buildAuthApi(Ref& ref) {
  return std::make_shared<AuthApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider));
}

std::shared_ptr<CompaniesApi> buildCompaniesApi(Ref& ref) {
  // Needs no session storage of its own, yet a replaced session store still renews it, because
  // apiClientProvider watches that store.
  return std::make_shared<CompaniesApi>(ref.watch(apiClientProvider)->http());
}

std::shared_ptr<BranchesApi> buildBranchesApi(Ref& ref) {
  return std::make_shared<BranchesApi>(ref.watch(apiClientProvider)->http());
}

}  // namespace orvo::providers

namespace orvo {

const Provider<std::shared_ptr<PreferenceStore>> sharedPreferencesProvider{
    providers::requirePreferenceStore, {.name = QStringLiteral("sharedPreferencesProvider")}};
const Provider<std::shared_ptr<SecretStore>> secretStoreProvider{
    providers::requireSecretStore, {.name = QStringLiteral("secretStoreProvider")}};
const Provider<std::shared_ptr<SessionStorage>> sessionStorageProvider{
    providers::buildSessionStorage, {.name = QStringLiteral("sessionStorageProvider")}};
const Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    providers::buildApiClient, {.name = QStringLiteral("apiClientProvider")}};
const Provider<std::shared_ptr<AuthApi>> authApiProvider{providers::buildAuthApi,
                                                         {.name = QStringLiteral("authApiProvider")}};
const Provider<std::shared_ptr<CompaniesApi>> companiesApiProvider{
    providers::buildCompaniesApi, {.name = QStringLiteral("companiesApiProvider")}};
const Provider<std::shared_ptr<BranchesApi>> branchesApiProvider{
    providers::buildBranchesApi, {.name = QStringLiteral("branchesApiProvider")}};

}  // namespace orvo
