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

TEST(SystemConnectivity, ADisconnectionIsNoneAndAnythingElseTheKindOfItsTransport) {
  using R = QNetworkInformation::Reachability;
  using M = QNetworkInformation::TransportMedium;
  using K = Connectivity::Kind;
  struct Case {
    R reachability;
    M medium;
    Connectivity::Kinds kinds;
  };
  // Reachability is looked at first: a disconnected platform gives none even when the medium still
  // says WiFi. In the other rows the medium picks the kind, also for Site and Local reach, and an
  // unknown medium becomes other instead of none.
  const Case cases[] = {
      {R::Disconnected, M::WiFi, {K::none}},    {R::Disconnected, M::Unknown, {K::none}},
      {R::Online, M::WiFi, {K::wifi}},          {R::Online, M::Ethernet, {K::ethernet}},
      {R::Site, M::Cellular, {K::mobile}},      {R::Local, M::Bluetooth, {K::bluetooth}},
      {R::Unknown, M::Unknown, {K::other}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemConnectivity::kindsFor(c.reachability, c.medium), c.kinds)
        << static_cast<int>(c.reachability) << " / " << static_cast<int>(c.medium);
  }
}

TEST(SystemConnectivity, WithoutAReportThePlatformCountsAsConnected) {
  SystemConnectivity connectivity;
  // The instance is null while no backend is loaded, and a backend may lack reachability, so the
  // expected value is worked out from the machine running the test. It is fetched after the
  // connectivity object exists, so that a backend loaded during construction is seen here too.
  const QNetworkInformation* info = QNetworkInformation::instance();
  const bool reported = info && info->supports(QNetworkInformation::Feature::Reachability);
  const Connectivity::Kinds expected = reported ? SystemConnectivity::kindsFor(info->reachability(), info->transportMedium())
                                                : Connectivity::Kinds{Connectivity::Kind::other};
  EXPECT_EQ(connectivity.kinds(), expected);
}

TEST(Connectivity, AListHoldingNoneIsOfflineWhateverElseItHolds) {
  using K = Connectivity::Kind;
  // Offline takes an explicit none: an empty list counts as connected, while wifi together with
  // none does not.
  const struct {
    Connectivity::Kinds kinds;
    bool connected;
  } cases[] = {
      {{K::wifi}, true}, {{K::ethernet, K::vpn}, true}, {{}, true}, {{K::none}, false}, {{K::wifi, K::none}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Connectivity::isConnected(c.kinds), c.connected) << c.kinds.size();
}

TEST(FakeStateSources, SignalOnlyOnChange) {
  using K = Connectivity::Kind;
  FakeConnectivity connectivity;
  QSignalSpy changes(&connectivity, &Connectivity::kindsChanged);
  // This first call is expected to stay silent, which holds only if the double starts on ethernet.
  // The repeated none is silent as well, so four calls leave two signals, none and then wifi.
  connectivity.setKinds({K::ethernet});
  connectivity.setKinds({K::none});
  connectivity.setKinds({K::none});
  connectivity.setKinds({K::wifi});
  // The reads below index into the spy, so a wrong count has to end the test here.
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(changes.at(0).at(0).value<Connectivity::Kinds>(), Connectivity::Kinds{K::none});
  EXPECT_EQ(changes.at(1).at(0).value<Connectivity::Kinds>(), Connectivity::Kinds{K::wifi});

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
  // Inactive counts as background although the program's windows may still be visible.
  const Case cases[] = {{Qt::ApplicationActive, true}, {Qt::ApplicationInactive, false},
                        {Qt::ApplicationHidden, false}, {Qt::ApplicationSuspended, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SystemAppLifecycle::isForegroundState(c.state), c.foreground) << static_cast<int>(c.state);
  }
}

TEST(SystemAppLifecycle, ActivatingAWindowBringsTheProgramToTheForeground) {
  SystemAppLifecycle lifecycle;
  QSignalSpy changed(&lifecycle, &AppLifecycle::foregroundChanged);
  // The program may already be active when the test begins, so the starting state is kept to
  // decide how many signals are due.
  const bool before = lifecycle.isForeground();

  QWidget window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The window turning active and the lifecycle reporting it are waited for separately, as the
  // second may come later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lifecycle.isForeground(); }));
  // Starting in the background gives exactly one signal; starting in the foreground gives none,
  // because nothing changed.
  EXPECT_EQ(changed.count(), before ? 0 : 1);
}

}  // namespace
}  // namespace orvo
