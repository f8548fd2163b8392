/*
 * Checks how the app's version label is put together and how the online state follows a
 * connectivity source. Containers get a fixed value or a fake at the lower provider, and the
 * result is read from the provider built on it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "core/providers/app_providers.h"
#include "core/services/connectivity_service.h"
#include "platform/system/fake_connectivity.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

TEST(AppVersionLabel, ShowsTheBuildOnlyWhenItAddsSomething) {
  struct Case {
    const char* version;
    const char* build;
    const char* label;
  };
  // The build is left out when it is empty or equals the version, spaces around either are
  // dropped, and without a version the label is empty even with build 17.
  const Case cases[] = {
      {"1.4.2", "17", "v1.4.2 (17)"}, {"1.4.2", "1.4.2", "v1.4.2"}, {"1.4.2", "", "v1.4.2"},
      {" 1.4.2 ", " 17 ", "v1.4.2 (17)"}, {"", "17", ""},
  };
  for (const Case& c : cases) {
    const AppVersionInfo info{QString::fromLatin1(c.version), QString::fromLatin1(c.build)};
    EXPECT_EQ(appVersionLabel(info), QString::fromLatin1(c.label)) << c.version << " / " << c.build;
  }
  ProviderContainer container({appVersionInfoProvider.overrideWithValue({QStringLiteral("2.0"), QStringLiteral("5")})});
  EXPECT_EQ(test::runTask(container.future(appVersionProvider)), "v2.0 (5)");
}

TEST(IsOnlineProvider, StartsWithTheCurrentAnswerAndFollowsChanges) {
  auto connectivity = std::make_shared<FakeConnectivity>(false);
  auto service = std::make_shared<ConnectivityService>(connectivity);
  ProviderContainer container({connectivityServiceProvider.overrideWithValue(service)});
  EXPECT_FALSE(test::runTask(container.future(isOnlineProvider)));

  connectivity->setOnline(true);
  // Read straight after the change with no wait between, so the provider has to follow at once.
  EXPECT_EQ(container.read(isOnlineProvider).valueOrNull(), true);
  connectivity->setOnline(false);
  EXPECT_EQ(container.read(isOnlineProvider).valueOrNull(), false);
}

}  // namespace
}  // namespace orvo
