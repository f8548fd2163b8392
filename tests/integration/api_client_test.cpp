// The API client's session headers, origins and environment switch against the local back ends.
#include <gtest/gtest.h>

#include "api_fixture.h"
#include "core/config/api_config.h"
#include "core/services/resource_client.h"
#include "platform/net/http_client.h"
#include "platform/net/http_error.h"
#include "support/qcoro_test.h"

namespace orvo::test {
namespace {

using backend::Access;
using backend::HttpRequest;
using backend::HttpResponse;
using backend::Json;

class ApiClientTest : public ApiFixture {
protected:
  void SetUp() override {
    ApiFixture::SetUp();
    // Registered after the base SetUp, since the router belongs to a back end that must already
    // exist. The route is added to "www" only; "dunel" has no probe route.
    backend().router().add("GET", QStringLiteral("/api/pos/v1/companies/{companyId}/branches/{branchId}/probe"),
                           Access::Protected, [](const HttpRequest&) { return HttpResponse::json(Json{{"ok", true}}); });
  }

  // Not a coroutine itself: scopedPath runs while the arguments are evaluated, so anything it
  // throws leaves probe() directly, without passing through withMappedErrors. Callers expecting a
  // failure therefore keep the probe() call itself inside their try block.
  QCoro::Task<net::HttpResponse> probe() {
    return resource::withMappedErrors(client_->http()->get(resource::scopedPath(*session_, QStringLiteral("/probe"))),
                                      QStringLiteral("Failed to probe."));
  }
};

TEST_F(ApiClientTest, ScopedRequestCarriesBearerAndTenant) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  // Drops the login's own traffic, so index 0 below is the probe.
  backend().clearRequests();

  const net::HttpResponse answer = runTask(probe());
  EXPECT_EQ(answer.data, Json({{"ok", true}}));

  ASSERT_EQ(backend().requests().size(), 1u);
  const HttpRequest& sent = backend().requests()[0];
  // The test never selects a tenant; company 1 and branch 1 are what the login left in the
  // session.
  EXPECT_EQ(sent.path, QStringLiteral("/api/pos/v1/companies/1/branches/1/probe"));
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + session_->token()->toLatin1());
  EXPECT_EQ(sent.header("X-Company-ID"), "1");
  EXPECT_EQ(sent.header("X-Branch-ID"), "1");
  EXPECT_EQ(sent.header("Accept"), "application/json");
}

TEST_F(ApiClientTest, ScopedCallWithoutBranchSendsNothing) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  // Blanks the branch alone, in the preference store the session was built on. The company stays
  // selected, so half a tenant must be enough to stop the call.
  prefs_->setString(QStringLiteral("selected_branch_id"), QString());
  backend().clearRequests();
  try {
    runTask(probe());
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Company and branch must be selected."));
  }
  EXPECT_TRUE(backend().requests().empty());
}

TEST_F(ApiClientTest, RequestToAnotherOriginCarriesNoSessionHeaders) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  net::HttpRequest request;
  // An absolute address, so the request leaves the client's base URL for the second back end.
  request.path = dunel().apiBase() + QStringLiteral("/companies");
  // Lets the 401 come back as an answer whose status can be read, instead of as an exception.
  request.statusesBelow500AreAnswers = true;
  const net::HttpResponse answer = runTask(client_->http()->send(request));
  EXPECT_EQ(answer.statusCode, 401);

  ASSERT_EQ(dunel().requests().size(), 1u);
  const HttpRequest& sent = dunel().requests()[0];
  for (const char* header : {"Authorization", "X-Company-ID", "X-Branch-ID"}) {
    EXPECT_FALSE(sent.hasHeader(header)) << header;
  }
}

TEST_F(ApiClientTest, EnvironmentSwitchReachesTheLiveClient) {
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  const std::size_t wwwRequests = backend().requests().size();

  // client_ was built in SetUp with the base URL of "www", so the switch has to reach an existing
  // object.
  ApiConfig::applyEnvironment(QStringLiteral("dunel"));
  // The token of "www" means nothing to "dunel".
  try {
    runTask(companies_->fetchCompanies());
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unauthenticated."));
  }
  EXPECT_EQ(backend().requests().size(), wwwRequests);
  EXPECT_EQ(pathsOf(dunel()), QStringList{QStringLiteral("/api/pos/v1/companies")});
  EXPECT_EQ(client_->baseUrl(), dunel().apiBase());

  // The new login replaces the useless token in the same session, and the same companies_ object
  // then succeeds.
  runTask(auth_->login(kDemoEmail, kDemoPassword));
  EXPECT_EQ(runTask(companies_->fetchCompanies()).size(), 1);
  EXPECT_EQ(backend().requests().size(), wwwRequests);
}

}  // namespace
}  // namespace orvo::test
