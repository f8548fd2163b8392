#include <gtest/gtest.h>

#include <QLabel>

#include "app/root_view.h"
#include "core/config/deployment_config.h"

namespace orvo::app {
namespace {

TEST(RootView, ShowsTheProductNameAndTheBackEndOrigin) {
  DeploymentConfig config;
  config.wwwHost = QStringLiteral("http://127.0.0.1:8765");
  DeploymentConfig::install(config);
  RootView view;
  view.resize(1280, 720);
  view.show();
  auto* name = view.findChild<QLabel*>(QStringLiteral("productName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "OrvoPos");
  auto* origin = view.findChild<QLabel*>(QStringLiteral("apiOrigin"));
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(origin->text(), "http://127.0.0.1:8765");
  DeploymentConfig::install({});
}

}  // namespace
}  // namespace orvo::app
