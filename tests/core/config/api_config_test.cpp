/*
 * Checks how the API addresses are built from the installed deployment hosts and the selected
 * environment. Both are process-wide state, so the fixture installs two made-up hosts, selects
 * "www" before each test, and puts the earlier configuration back afterwards. The tests then
 * switch the environment by id and compare the base, origin, update, storage and auth URLs that
 * result.
 */
#include <gtest/gtest.h>

#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

class ApiConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = DeploymentConfig::current();
    DeploymentConfig deployment;
    deployment.wwwHost = QStringLiteral("pos.main.test");
    deployment.dunelHost = QStringLiteral("pos.second.test");
    DeploymentConfig::install(deployment);
    // Tests that select "dunel" share this process, so the selection is reset here and not taken
    // for granted.
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  void TearDown() override {
    DeploymentConfig::install(saved_);
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  DeploymentConfig saved_;
};

TEST_F(ApiConfigTest, EnvironmentsInOrderWithTheirLabelsAndAuthUrls) {
  const QList<ApiEnvironmentOption> expected{
      {"www", "pos.main.test", "pos.api_env.default", "https://pos.main.test/api/auth"},
      {"dunel", "pos.second.test", "pos.api_env.dunel", "https://pos.second.test/api/auth"},
  };
  EXPECT_EQ(ApiConfig::environments(), expected);
}

// The id is trimmed but compared case-sensitively: "  dunel \t" is found, while "DUNEL" matches
// nothing and gives the first entry, "www".
TEST_F(ApiConfigTest, EnvironmentByIdTrimsAndFallsBackToTheFirst) {
  const struct {
    const char* id;
    const char* expected;
  } cases[] = {
      {"dunel", "dunel"}, {"  dunel \t", "dunel"}, {"DUNEL", "www"}, {"", "www"},
      {"   ", "www"},     {"staging", "www"},      {"www", "www"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiConfig::environmentById(QString::fromUtf8(c.id)).id, QString::fromUtf8(c.expected)) << c.id;
  }
}

TEST_F(ApiConfigTest, BaseUrlStartsOnTheMainHostAndFollowsApplyEnvironment) {
  EXPECT_EQ(ApiConfig::baseUrl(), "https://pos.main.test/api/pos/v1");
  // Resolving an id answers for that environment while "www" stays selected.
  EXPECT_EQ(ApiConfig::resolvePosApiBaseUrl(" dunel "), "https://pos.second.test/api/pos/v1");

  ApiConfig::applyEnvironment(QStringLiteral("dunel"));
  EXPECT_EQ(ApiConfig::baseUrl(), "https://pos.second.test/api/pos/v1");
  EXPECT_EQ(ApiConfig::apiOrigin(), "https://pos.second.test");
  EXPECT_EQ(ApiConfig::desktopUpdateCheckUrl(), "https://pos.second.test/api/pos/desktop/update");
  EXPECT_EQ(ApiConfig::storageUrl("products/tea.png"), "https://pos.second.test/storage/products/tea.png");

  // An unknown id moves back to the first environment; it does not keep "dunel".
  ApiConfig::applyEnvironment(QStringLiteral("unknown"));
  EXPECT_EQ(ApiConfig::apiOrigin(), "https://pos.main.test");
}

TEST_F(ApiConfigTest, HostsWithASchemeAreUsedAsTheyStand) {
  DeploymentConfig deployment = DeploymentConfig::current();
  // The scheme and port must survive and the trailing slash must go, or the paths below would
  // start with "//api".
  deployment.dunelHost = QStringLiteral("http://127.0.0.1:8765/");
  DeploymentConfig::install(deployment);
  ApiConfig::applyEnvironment(QStringLiteral("dunel"));
  EXPECT_EQ(ApiConfig::baseUrl(), "http://127.0.0.1:8765/api/pos/v1");
  EXPECT_EQ(ApiConfig::apiOrigin(), "http://127.0.0.1:8765");
  EXPECT_EQ(ApiConfig::environmentById("dunel").authUrl, "http://127.0.0.1:8765/api/auth");
  // The space in the path stays a plain space; the path is not percent-encoded.
  EXPECT_EQ(ApiConfig::storageUrl("a b/c.png"), "http://127.0.0.1:8765/storage/a b/c.png");
}

}  // namespace
}  // namespace orvo
