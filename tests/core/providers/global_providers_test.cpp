/*
 * Checks the wiring of the application-wide providers. The preference and secret stores have no
 * default and raise an error until they are overridden; the session store is built on them, the
 * API client on the session, and the other clients on the API client. Invalidating one provider
 * therefore rebuilds what lies after it in that chain and leaves what lies before it alone.
 */
#include <gtest/gtest.h>

#include "core/config/api_config.h"
#include "core/providers/global_providers.h"
#include "core/providers/unimplemented_provider_error.h"
#include "core/services/api_client.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/reactive/provider_container.h"
#include "platform/secrets/in_memory_secret_store.h"

namespace orvo {
namespace {

// The message of the UnimplementedProviderError that reading the provider raises; empty without one.
template <typename V>
QString unimplementedMessage(ProviderContainer& container, const Provider<V>& provider) {
  // Another kind of exception is not caught and fails the test, so an empty result means the read
  // succeeded.
  try {
    container.read(provider);
  } catch (const UnimplementedProviderError& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

TEST(GlobalProvidersTest, StoresMustBeInjectedAtStartUp) {
  ProviderContainer container;
  EXPECT_TRUE(unimplementedMessage(container, sharedPreferencesProvider).contains(u"must be injected at start-up"));
  EXPECT_TRUE(unimplementedMessage(container, secretStoreProvider).contains(u"must be injected at start-up"));
  // Neither of these is the missing store itself. The error raised by the store they depend on
  // must reach the caller with its type intact.
  EXPECT_FALSE(unimplementedMessage(container, sessionStorageProvider).isEmpty());
  EXPECT_FALSE(unimplementedMessage(container, authApiProvider).isEmpty());
}

// Supplies a container with both stores in memory and keeps the stores at hand, so tests can look
// at what was written behind the providers. The stores must be declared before the container,
// since members are initialised in that order and the overrides use them.
class InjectedProvidersTest : public ::testing::Test {
protected:
  std::shared_ptr<PreferenceStore> prefs_{PreferenceStore::inMemory()};
  std::shared_ptr<InMemorySecretStore> secrets_ = std::make_shared<InMemorySecretStore>();
  ProviderContainer container_{{sharedPreferencesProvider.overrideWithValue(prefs_),
                                secretStoreProvider.overrideWithValue(secrets_)}};
};

TEST_F(InjectedProvidersTest, SessionAndClientShareTheInjectedStores) {
  const std::shared_ptr<SessionStorage> session = container_.read(sessionStorageProvider);
  session->saveToken(QStringLiteral("tok"));
  session->saveCompanyId(QStringLiteral("3"));
  // The token goes to the secret store and the company id to the plain preferences; reading the
  // stores directly shows which one was used.
  EXPECT_EQ(secrets_->read(QStringLiteral("auth_token")), QStringLiteral("tok"));
  EXPECT_EQ(prefs_->getString(QStringLiteral("selected_company_id")), QStringLiteral("3"));

  const std::shared_ptr<ApiClient> client = container_.read(apiClientProvider);
  // The client must hold the very same session object, or a token saved through one would not be
  // sure to reach the other.
  EXPECT_EQ(client->session(), session);
  EXPECT_EQ(client->baseUrl(), ApiConfig::baseUrl());
  EXPECT_TRUE(container_.read(authApiProvider));
  EXPECT_TRUE(container_.read(companiesApiProvider));
  EXPECT_TRUE(container_.read(branchesApiProvider));

  // Kept for the rest of the run.
  EXPECT_EQ(container_.read(sessionStorageProvider), session);
  EXPECT_EQ(container_.read(apiClientProvider), client);
}

TEST_F(InjectedProvidersTest, ProvidersFollowWhatTheyWatch) {
  const auto session = container_.read(sessionStorageProvider);
  const auto client = container_.read(apiClientProvider);
  const auto auth = container_.read(authApiProvider);
  const auto companies = container_.read(companiesApiProvider);

  // A new client (after an environment change) takes its dependants along, not the session.
  container_.invalidate(apiClientProvider);
  EXPECT_NE(container_.read(apiClientProvider), client);
  EXPECT_NE(container_.read(authApiProvider), auth);
  EXPECT_NE(container_.read(companiesApiProvider), companies);
  EXPECT_EQ(container_.read(sessionStorageProvider), session);

  // A rebuilt preference store rebuilds the session store and the client with it.
  const auto secondClient = container_.read(apiClientProvider);
  // The override still supplies the same store, yet the invalidation alone is enough to rebuild
  // what depends on it.
  container_.invalidate(sharedPreferencesProvider);
  EXPECT_NE(container_.read(sessionStorageProvider), session);
  EXPECT_NE(container_.read(apiClientProvider), secondClient);
}

}  // namespace
}  // namespace orvo
