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
extern const Provider<std::shared_ptr<PreferenceStore>> sharedPreferencesProvider;

// The secret store opened at start (where the bearer token lives); overridden like the preferences.
extern const Provider<std::shared_ptr<SecretStore>> secretStoreProvider;

// The one SessionStorage; watches both stores.
extern const Provider<std::shared_ptr<SessionStorage>> sessionStorageProvider;

// The one ApiClient; watches sessionStorageProvider and starts from ApiConfig's base URL of the
// moment (the client follows later environment switches by itself).
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

// Watch apiClientProvider (and sessionStorageProvider for sign-in).
extern const Provider<std::shared_ptr<AuthApi>> authApiProvider;
extern const Provider<std::shared_ptr<CompaniesApi>> companiesApiProvider;
extern const Provider<std::shared_ptr<BranchesApi>> branchesApiProvider;

}  // namespace orvo
