#pragma once

// The API clients against two local back ends: "www" (the fixture's) and "dunel" (a second one), with
// the session kept in memory.
#include <memory>
#include <optional>
#include <ostream>

#include "backend/local_backend.h"
#include "core/config/deployment_config.h"
#include "core/services/api_client.h"
#include "core/services/auth_api.h"
#include "core/services/branches_api.h"
#include "core/services/companies_api.h"
#include "core/services/session_storage.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"
#include "support/local_backend_fixture.h"
#include "support/program_setup.h"
#include "support/qt_print.h"

namespace orvo::test {

inline const QString kDemoEmail = QStringLiteral("cashier@orvo.test");
inline const QString kDemoPassword = QStringLiteral("demo1234");

class ApiFixture : public LocalBackendFixture {
protected:
  // Short enough for tests, long enough for a local answer.
  static constexpr std::chrono::milliseconds kRevokeAttemptTimeout{300};

  void SetUp() override;
  void TearDown() override;

  backend::LocalBackend& dunel() { return *dunel_; }

  // Requests the back end received on that path (without the query), in order.
  // Signs the demo cashier in, selects the demo company and branch, and forgets the requests so far.
  void signInAtDemoBranch();

  static std::vector<backend::HttpRequest> requestsTo(const backend::LocalBackend& backend, const QString& path);
  static QStringList pathsOf(const backend::LocalBackend& backend);

  // Set before SetUp: the preferences live in this file instead of in memory.
  QString preferencesFile_;
  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<InMemorySecretStore> secrets_;
  std::shared_ptr<SessionStorage> session_;
  std::shared_ptr<ApiClient> client_;
  std::unique_ptr<AuthApi> auth_;
  std::unique_ptr<CompaniesApi> companies_;
  std::unique_ptr<BranchesApi> branches_;

private:
  std::unique_ptr<backend::LocalBackend> dunel_;
  std::optional<ScopedDeployment> deployment_;
};

}  // namespace orvo::test
