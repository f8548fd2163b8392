/*
 * Runs the sign-in and tenant providers in a container built over the stores inherited from the
 * base fixture. Each restart throws the container away but keeps those stores, so a session saved
 * before it is there for the next start-up to find. signIn() uses the current container, so it
 * belongs after SetUp() or a later restart().
 */
#include "shell_fixture.h"

#include "core/providers/global_providers.h"
#include "core/services/api_client.h"
#include "core/services/auth_api.h"
#include "core/services/session_storage.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "support/qcoro_test.h"

namespace orvo::test {

void ShellFixture::SetUp() {
  ApiFixture::SetUp();
  restart();
}

void ShellFixture::TearDown() {
  // The container goes before the base fixture's teardown because its providers use the stores
  // inherited from there.
  container_.reset();
  ApiFixture::TearDown();
}

ProviderContainer& ShellFixture::restart() {
  // Destroying the old container first keeps two from sharing the stores; references taken from it
  // dangle afterwards.
  container_.reset();
  std::vector<ProviderOverride> overrides{
      sharedPreferencesProvider.overrideWithValue(prefs_),
      secretStoreProvider.overrideWithValue(secrets_),
      authApiProvider.overrideWith([revoke = revokeAttemptTimeout_](Ref& ref) {
        // The timeout was copied when restart() ran, so changing revokeAttemptTimeout_ affects
        // only the next container.
        return std::make_shared<AuthApi>(ref.watch(apiClientProvider)->http(), ref.watch(sessionStorageProvider),
                                         AuthApi::Options{revoke});
      }),
      authProvider.overrideWith([] { return std::make_unique<AuthNotifier>(AuthNotifier::Options{kSignOutLimit}); }),
  };
  for (ProviderOverride& extra : extraOverrides()) overrides.push_back(std::move(extra));
  container_ = std::make_unique<ProviderContainer>(std::move(overrides));
  return *container_;
}

void ShellFixture::signIn(const QString& email, const QString& password) {
  // Start-up must settle before login() begins, so the two don't overlap.
  runTask(container_->future(authProvider));
  runTask(container_->notifier(authProvider).login(email, password));
  runTask(container_->future(tenantProvider));
}

QString branchPath(const char* companyId, const char* branchId, const char* resource) {
  return QStringLiteral("/api/pos/v1/companies/%1/branches/%2/%3")
      .arg(QLatin1String(companyId), QLatin1String(branchId), QLatin1String(resource));
}

}  // namespace orvo::test
