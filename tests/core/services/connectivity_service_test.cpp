/*
 * Checks, through a fake platform whose kinds the test sets, that the service's online answer
 * follows each change and that its signal carries the same kinds.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/services/connectivity_service.h"
#include "platform/system/fake_connectivity.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

TEST(ConnectivityServiceTest, AnswersThePlatformAndHandsOnItsChanges) {
  using K = Connectivity::Kind;
  auto platform = std::make_shared<FakeConnectivity>(Connectivity::Kinds{K::wifi});
  ConnectivityService service(platform);
  QSignalSpy changes(&service, &ConnectivityService::connectivityChanged);

  // One none makes the answer offline even beside wifi, while an empty set counts as online.
  const struct {
    Connectivity::Kinds kinds;
    bool online;
  } cases[] = {{{K::none}, false}, {{K::ethernet}, true}, {{K::wifi, K::none}, false}, {{}, true}};
  for (const auto& c : cases) {
    platform->setKinds(c.kinds);
    EXPECT_EQ(test::runTask(service.hasInternet()), c.online) << c.kinds.size();
    // takeLast() needs a non-empty list, so a missing signal ends the test here.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.takeLast().at(0).value<Connectivity::Kinds>(), c.kinds);  // handed on unchanged
  }
}

}  // namespace
}  // namespace orvo
