/*
 * Checks two app-wide providers, the version label and the online state, each in a container whose
 * source is overridden with a known value.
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
  // Both parts are trimmed first. The build is left out when it is empty or repeats the version,
  // and an empty version gives an empty label even with build 17.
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

TEST(IsOnlineProvider, StartsWithTheCurrentAnswerAndFollowsTheListsOfKinds) {
  using K = Connectivity::Kind;
  auto connectivity = std::make_shared<FakeConnectivity>(Connectivity::Kinds{K::none});
  auto service = std::make_shared<ConnectivityService>(connectivity);
  ProviderContainer container({connectivityServiceProvider.overrideWithValue(service)});
  // The first answer is awaited; the later ones are read directly, so a change has to arrive
  // before setKinds returns.
  EXPECT_FALSE(test::runTask(container.future(isOnlineProvider)));

  // A none in the list outweighs wifi. Online and offline alternate, so a missed update shows as
  // the previous row's value.
  const struct {
    Connectivity::Kinds kinds;
    bool online;
  } cases[] = {{{K::wifi}, true}, {{K::wifi, K::none}, false}, {{K::ethernet}, true}, {{K::none}, false}};
  for (const auto& c : cases) {
    connectivity->setKinds(c.kinds);
    EXPECT_EQ(container.read(isOnlineProvider).valueOrNull(), c.online) << c.kinds.size();
  }
}

}  // namespace
}  // namespace orvo
