#pragma once

// The providers of the shared services every layer reads: the stores injected at start, the session
// store, the API client and the clients of sign-in, companies and branches. Each is built on its first
// read and kept for the rest of the run; a provider is rebuilt only when one it watches is.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class ApiClient;
class AuthApi;
class BranchesApi;
class CompaniesApi;
class PreferenceStore;
class SecretStore;
class SessionStorage;

namespace providers {
std::shared_ptr<PreferenceStore> requirePreferenceStore(Ref& ref);
std::shared_ptr<SecretStore> requireSecretStore(Ref& ref);
std::shared_ptr<SessionStorage> buildSessionStorage(Ref& ref);
std::shared_ptr<ApiClient> buildApiClient(Ref& ref);
std::shared_ptr<AuthApi> buildAuthApi(Ref& ref);
std::shared_ptr<CompaniesApi> buildCompaniesApi(Ref& ref);
std::shared_ptr<BranchesApi> buildBranchesApi(Ref& ref);
}  // namespace providers

// The preference store opened at start. It has no build of its own: the start-up container overrides
// it with the opened store; reading it without that fails with UnimplementedProviderError.
inline const Provider<std::shared_ptr<PreferenceStore>> sharedPreferencesProvider{
    providers::requirePreferenceStore, {.name = QStringLiteral("sharedPreferencesProvider")}};

// The secret store opened at start (where the bearer token lives); overridden like the preferences.
inline const Provider<std::shared_ptr<SecretStore>> secretStoreProvider{
    providers::requireSecretStore, {.name = QStringLiteral("secretStoreProvider")}};

// The one SessionStorage; watches both stores.
inline const Provider<std::shared_ptr<SessionStorage>> sessionStorageProvider{
    providers::buildSessionStorage, {.name = QStringLiteral("sessionStorageProvider")}};

// The one ApiClient; watches sessionStorageProvider and starts from ApiConfig's base URL of the
// moment (the client follows later environment switches by itself).
inline const Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    providers::buildApiClient, {.name = QStringLiteral("apiClientProvider")}};

// Watch apiClientProvider (and sessionStorageProvider for sign-in).
inline const Provider<std::shared_ptr<AuthApi>> authApiProvider{providers::buildAuthApi,
                                                                {.name = QStringLiteral("authApiProvider")}};
inline const Provider<std::shared_ptr<CompaniesApi>> companiesApiProvider{
    providers::buildCompaniesApi, {.name = QStringLiteral("companiesApiProvider")}};
inline const Provider<std::shared_ptr<BranchesApi>> branchesApiProvider{
    providers::buildBranchesApi, {.name = QStringLiteral("branchesApiProvider")}};

}  // namespace orvo
