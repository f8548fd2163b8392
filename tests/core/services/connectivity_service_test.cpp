#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/services/connectivity_service.h"
#include "platform/system/fake_connectivity.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

TEST(ConnectivityServiceTest, AnswersThePlatformAndHandsOnItsChanges) {
  auto platform = std::make_shared<FakeConnectivity>(true);
  ConnectivityService service(platform);
  QSignalSpy changes(&service, &ConnectivityService::connectivityChanged);

  EXPECT_TRUE(test::runTask(service.hasInternet()));
  platform->setOnline(false);
  EXPECT_FALSE(test::runTask(service.hasInternet()));
  platform->setOnline(true);

  ASSERT_EQ(changes.size(), 2);
  EXPECT_FALSE(changes[0][0].toBool());
  EXPECT_TRUE(changes[1][0].toBool());
}

}  // namespace
}  // namespace orvo
