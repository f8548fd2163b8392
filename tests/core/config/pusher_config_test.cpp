/*
 * Checks the realtime settings: channel names, the broadcasting auth endpoints derived from the
 * API origin, and when channel auth is signed locally. PusherConfig is called without a
 * configuration argument, so each test that needs one first installs a DeploymentConfig, and the
 * fixture restores the saved one with "www" selected. The endpoint cases also tie the result to
 * ApiConfig::apiOrigin, since the bearer token is limited to that origin.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "core/config/pusher_config.h"
#include "support/qt_print.h"

namespace orvo {
namespace {

class PusherConfigTest : public ::testing::Test {
protected:
  void SetUp() override { saved_ = DeploymentConfig::current(); }
  void TearDown() override {
    DeploymentConfig::install(saved_);
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  // Puts the API on `host` with the given service domains.
  static void deployOn(const QString& host, const QString& primary, const QString& alternate) {
    // Starts from an empty configuration, so nothing of the previous case remains. The environment
    // is applied again after the install to put the API on the new host.
    DeploymentConfig deployment;
    deployment.wwwHost = host;
    deployment.primaryServiceDomain = primary;
    deployment.alternateServiceDomain = alternate;
    DeploymentConfig::install(deployment);
    ApiConfig::applyEnvironment(QStringLiteral("www"));
  }
  DeploymentConfig saved_;
};

// The id is inserted without trimming, and an empty one leaves two dots side by side.
TEST_F(PusherConfigTest, QrMenuChannelKeepsTheBranchIdAsGiven) {
  EXPECT_EQ(PusherConfig::privateQrMenuChannel("42"), "private-branches.42.qr-menu");
  EXPECT_EQ(PusherConfig::privateQrMenuChannel(" b-7 "), "private-branches. b-7 .qr-menu");
  EXPECT_EQ(PusherConfig::privateQrMenuChannel(""), "private-branches..qr-menu");
}

// A second endpoint appears only if the origin contains the primary domain, does not contain the
// alternate one, and both are set. It is the origin with the first occurrence replaced:
// primary.test.primary.test gives alternate.test.primary.test.
TEST_F(PusherConfigTest, AuthEndpointsByDomainAndTheSameOriginSubset) {
  const struct {
    const char* name;
    const char* host;
    const char* primary;
    const char* alternate;
    QStringList endpoints;
  } cases[] = {
      {"primary domain: primary first, then the alternate", "api.primary.test", "primary.test", "alternate.test",
       {"https://api.primary.test/broadcasting/auth", "https://api.alternate.test/broadcasting/auth"}},
      {"only the first occurrence is replaced", "primary.test.primary.test", "primary.test", "alternate.test",
       {"https://primary.test.primary.test/broadcasting/auth",
        "https://alternate.test.primary.test/broadcasting/auth"}},
      {"alternate domain: one endpoint", "api.alternate.test", "primary.test", "alternate.test",
       {"https://api.alternate.test/broadcasting/auth"}},
      {"origin holding both domains: one endpoint", "primary.test.alternate.test", "primary.test", "alternate.test",
       {"https://primary.test.alternate.test/broadcasting/auth"}},
      {"neither domain: one endpoint", "pos.other.test", "primary.test", "alternate.test",
       {"https://pos.other.test/broadcasting/auth"}},
      {"trailing slashes of the origin are dropped", "http://127.0.0.1:8765//", "primary.test", "alternate.test",
       {"http://127.0.0.1:8765/broadcasting/auth"}},
      {"unset alternate domain: one endpoint", "api.primary.test", "primary.test", "",
       {"https://api.primary.test/broadcasting/auth"}},
      {"unset primary domain: one endpoint", "api.primary.test", "", "alternate.test",
       {"https://api.primary.test/broadcasting/auth"}},
  };
  for (const auto& c : cases) {
    deployOn(QString::fromUtf8(c.host), QString::fromUtf8(c.primary), QString::fromUtf8(c.alternate));
    const QStringList endpoints = PusherConfig::authEndpoints();
    EXPECT_EQ(endpoints, c.endpoints) << c.name;

    // Only endpoints on the API origin may receive the bearer token; the first always is one.
    const QStringList forToken = PusherConfig::authEndpointsForToken();
    // Even where authEndpoints gives two entries, the token list holds just the first, because the
    // alternate domain is another origin.
    EXPECT_EQ(forToken, QStringList{c.endpoints.first()}) << c.name;
    const QUrl api(ApiConfig::apiOrigin());
    for (const QString& endpoint : forToken) {
      const QUrl url(endpoint);
      EXPECT_EQ(url.scheme(), api.scheme()) << c.name;
      EXPECT_EQ(url.host(), api.host()) << c.name;
      // QUrl gives -1 for a port that is not written, so origins without a port compare equal
      // here, while 8765 must match exactly.
      EXPECT_EQ(url.port(), api.port()) << c.name;
    }
  }
}

TEST_F(PusherConfigTest, LocalSecretAuthOnlyWithANonBlankSecret) {
  const struct {
    const char* secret;
    bool local;
  } cases[] = {{"", false}, {"   ", false}, {"0123456789abcdef0123", true}};
  // A secret of three spaces does not switch local auth on, yet appSecret still returns it
  // untrimmed.
  for (const auto& c : cases) {
    DeploymentConfig deployment;
    deployment.realtimeKey = QStringLiteral("key");
    deployment.realtimeSecret = QString::fromUtf8(c.secret);
    deployment.realtimeAppId = QStringLiteral("1234567");
    deployment.realtimeCluster = QStringLiteral("ap2");
    DeploymentConfig::install(deployment);
    EXPECT_EQ(PusherConfig::useLocalSecretAuth(), c.local) << '"' << c.secret << '"';
    EXPECT_EQ(PusherConfig::appSecret(), QString::fromUtf8(c.secret));
    EXPECT_EQ(PusherConfig::appKey(), "key");
    EXPECT_EQ(PusherConfig::appId(), "1234567");
    EXPECT_EQ(PusherConfig::cluster(), "ap2");
  }
}

}  // namespace
}  // namespace orvo
