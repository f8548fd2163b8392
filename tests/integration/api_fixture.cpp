/*
 * Starts a second local back end beside the inherited one, points the two deployment hosts at them
 * and builds the API clients over one shared session. The order in SetUp matters: both servers
 * need an origin before the deployment is filled in, and the client reads its base URL after that.
 * Tests then act through the clients and read the recorded requests back with the two static
 * helpers.
 */
#include "api_fixture.h"

#include "core/config/api_config.h"
#include "support/qcoro_test.h"

namespace orvo::test {

void ApiFixture::SetUp() {
  LocalBackendFixture::SetUp();
  dunel_ = std::make_unique<backend::LocalBackend>();
  // Returns from SetUp on failure, leaving the clients below null.
  ASSERT_NE(dunel_->start(0), 0) << dunel_->errorString().toStdString();

  deployment_.emplace([this](DeploymentConfig& deployment) {
    deployment.wwwHost = backend().origin();
    deployment.dunelHost = dunel_->origin();
  });

  prefs_ = preferencesFile_.isEmpty() ? PreferenceStore::inMemory() : PreferenceStore::open(preferencesFile_);
  secrets_ = std::make_shared<InMemorySecretStore>();
  session_ = std::make_shared<SessionStorage>(prefs_, secrets_);
  client_ = std::make_shared<ApiClient>(session_, ApiConfig::baseUrl());
  auth_ = std::make_unique<AuthApi>(client_->http(), session_, AuthApi::Options{kRevokeAttemptTimeout});
  companies_ = std::make_unique<CompaniesApi>(client_->http());
  branches_ = std::make_unique<BranchesApi>(client_->http());
}

void ApiFixture::TearDown() {
  dunel_->stop();
  deployment_.reset();
  LocalBackendFixture::TearDown();
}

void ApiFixture::signInAtDemoBranch() {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  // Saved after the login, so these ids replace any tenant it stored.
  session_->saveCompanyId(QStringLiteral("1"));
  session_->saveBranchId(QStringLiteral("1"));
  backend().clearRequests();
}

std::vector<backend::HttpRequest> ApiFixture::requestsTo(const backend::LocalBackend& backend, const QString& path) {
  std::vector<backend::HttpRequest> found;
  for (const backend::HttpRequest& request : backend.requests()) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

QStringList ApiFixture::pathsOf(const backend::LocalBackend& backend) {
  QStringList paths;
  for (const backend::HttpRequest& request : backend.requests()) paths << request.path;
  return paths;
}

}  // namespace orvo::test
