// Connectivity and the application lifecycle: the platform's answers map to online and foreground,
// and the doubles signal only real changes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "platform/system/fake_app_lifecycle.h"
#include "platform/system/fake_connectivity.h"
#include "platform/system/system_app_lifecycle.h"
#include "platform/system/system_connectivity.h"

namespace orvo {
namespace {

TEST(SystemConnectivity, OnlyAReportedDisconnectionIsOffline) {
  using R = QNetworkInformation::Reachability;
  struct Case {
    R reachability;
    bool online;
  };
  const Case cases[] = {{R::Unknown, true}, {R::Disconnected, false}, {R::Local, true}, {R::Site, true},
                        {R::Online, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(SystemConnectivity::isOnlineFor(c.reachability), c.online) << static_cast<int>(c.reachability);
  }
}

TEST(SystemConnectivity, WithoutAReportThePlatformCountsAsOnline) {
  SystemConnectivity connectivity;
  const QNetworkInformation* info = QNetworkInformation::instance();
  const bool reported = info && info->supports(QNetworkInformation::Feature::Reachability);
  const bool expected = reported ? SystemConnectivity::isOnlineFor(info->reachability()) : true;
  EXPECT_EQ(connectivity.isOnline(), expected);
}

TEST(FakeStateSources, SignalOnlyOnChange) {
  FakeConnectivity connectivity;
  QSignalSpy online(&connectivity, &Connectivity::onlineChanged);
  connectivity.setOnline(true);
  connectivity.setOnline(false);
  connectivity.setOnline(false);
  connectivity.setOnline(true);
  ASSERT_EQ(online.count(), 2);
  EXPECT_FALSE(online.at(0).at(0).toBool());
  EXPECT_TRUE(online.at(1).at(0).toBool());

  FakeAppLifecycle lifecycle(false);
  QSignalSpy foreground(&lifecycle, &AppLifecycle::foregroundChanged);
  lifecycle.setForeground(false);
  lifecycle.setForeground(true);
  lifecycle.setForeground(true);
  ASSERT_EQ(foreground.count(), 1);
  EXPECT_TRUE(lifecycle.isForeground());
}

TEST(SystemAppLifecycle, OnlyTheActiveStateIsTheForeground) {
  struct Case {
    Qt::ApplicationState state;
    bool foreground;
  };
  const Case cases[] = {{Qt::ApplicationActive, true}, {Qt::ApplicationInactive, false},
                        {Qt::ApplicationHidden, false}, {Qt::ApplicationSuspended, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SystemAppLifecycle::isForegroundState(c.state), c.foreground) << static_cast<int>(c.state);
  }
}

TEST(SystemAppLifecycle, ActivatingAWindowBringsTheProgramToTheForeground) {
  SystemAppLifecycle lifecycle;
  QSignalSpy changed(&lifecycle, &AppLifecycle::foregroundChanged);
  const bool before = lifecycle.isForeground();

  QWidget window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lifecycle.isForeground(); }));
  EXPECT_EQ(changed.count(), before ? 0 : 1);
}

}  // namespace
}  // namespace orvo
