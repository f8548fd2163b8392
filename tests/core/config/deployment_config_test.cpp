/*
 * Checks how deployment settings are loaded from config/deployment.json under a given folder, with
 * environment variables taking precedence, and how a host becomes an origin. Each loading test
 * gets its own temporary folder and starts with the known variables unset, because they belong to
 * the whole process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/config/deployment_config.h"

namespace orvo {
namespace {

class DeploymentConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A variable set in the shell that runs the tests would otherwise override the values the
    // tests write to the file.
    for (const QString& name : DeploymentConfig::environmentVariables()) qunsetenv(name.toLatin1().constData());
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
  }
  void TearDown() override {
    for (const QString& name : DeploymentConfig::environmentVariables()) qunsetenv(name.toLatin1().constData());
  }
  // WriteOnly truncates, so a second call replaces the earlier content. The data reaches the disk
  // when f is destroyed on return, before load reads it.
  void writeFile(const QByteArray& content) {
    QFile f(QDir(dir_.path()).filePath(QStringLiteral("config/deployment.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QTemporaryDir dir_;
};

TEST_F(DeploymentConfigTest, ReadsTheFileAndLetsTheEnvironmentOverrideOneValue) {
  writeFile(R"({"www_host": "api.example.test", "dunel_host": "http://127.0.0.1:9000",
               "realtime_key": "abc", "realtime_secret": ""})");
  qputenv("ORVO_REALTIME_SECRET", "s3cr3t");
  const DeploymentConfig c = DeploymentConfig::load(dir_.path());
  EXPECT_EQ(c.wwwHost, "api.example.test");
  EXPECT_EQ(c.dunelHost, "http://127.0.0.1:9000");
  EXPECT_EQ(c.realtimeKey, "abc");
  EXPECT_EQ(c.realtimeSecret, "s3cr3t");
}

TEST_F(DeploymentConfigTest, MissingOrBrokenFileGivesEmptyValues) {
  // Nothing has been written yet, so this is the missing file.
  EXPECT_EQ(DeploymentConfig::load(dir_.path()), DeploymentConfig{});
  writeFile("{ not json");
  EXPECT_EQ(DeploymentConfig::load(dir_.path()), DeploymentConfig{});
  writeFile(R"({"www_host": 12})");  // wrong type is ignored, not coerced
  EXPECT_EQ(DeploymentConfig::load(dir_.path()).wwwHost, "");
}

TEST(DeploymentOrigin, SchemeIsKeptAndBareHostsUseHttps) {
  const struct {
    const char* host;
    const char* origin;
  } cases[] = {
      {"api.example.test", "https://api.example.test"},
      {"http://127.0.0.1:8765", "http://127.0.0.1:8765"},
      {"http://127.0.0.1:8765/", "http://127.0.0.1:8765"},
      {" https://a.test ", "https://a.test"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeploymentConfig::originForHost(QString::fromUtf8(c.host)), QString::fromUtf8(c.origin)) << c.host;
  }
}

}  // namespace
}  // namespace orvo
