// What a hostile or broken realtime service can make the client do, and the bounds that hold it: the
// activity timeout it announces, connections it closes at once, messages above the size limit. Every wait
// of the client runs on a fake clock here; the service is a small misbehaving one on 127.0.0.1.
#include <gtest/gtest.h>

#include <QString>

#include <optional>

#include "hostile_realtime_server.h"
#include "platform/async/fake_clock.h"
#include "platform/realtime/pusher_client.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class RealtimeBoundsTest : public ::testing::Test {
protected:
  // A client of the hostile server on the fake clock; each reported failure is counted, and each one
  // schedules the next attempt.
  void makeClient(PusherClient::Options options = {}) {
    options.url = server_.url();
    options.clock = &clock_;
    options.random = [this] { return draw_; };
    client_ = std::make_unique<PusherClient>(options, [this](const QString& error, std::function<void()> reconnect) {
      errors_.append(error);
      reconnect();
    });
    QObject::connect(client_.get(), &PusherClient::eventReceived, client_.get(),
                     [this](const PusherEvent& event) { events_.append(event.name); });
  }

  void start() {
    bool threw = false;
    try {
      auto connecting = client_->connect();
      Q_UNUSED(connecting);
    } catch (...) {
      threw = true;
    }
    ASSERT_FALSE(threw);
  }

  // The wait the client set after its latest failure (the only timer then pending).
  std::optional<milliseconds> nextWait() const { return clock_.nextTimerIn(); }

  HostileRealtimeServer server_;
  FakeClock clock_;
  double draw_ = 1.0;
  std::unique_ptr<PusherClient> client_;
  QStringList errors_;
  QStringList events_;
};

// The service's activity timeout decides when the client pings: only a positive number of seconds
// counts, taken between ten seconds and the client's own timeout.
TEST_F(RealtimeBoundsTest, TheAnnouncedActivityTimeoutIsKeptInASaneRange) {
  struct Case {
    const char* announced;
    milliseconds ping;
  };
  const Case cases[] = {
      {"60", seconds(60)},
      {"1e300", seconds(120)},                // would overflow the wait
      {"9223372036854775807", seconds(120)},  // would wrap to a negative wait: no ping ever again
      {"0.3", seconds(10)},                   // would ping three times a second
      {"0", seconds(120)},
      {"-5", seconds(120)},
      {R"("30")", seconds(120)},
      {"", seconds(120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announced);
    server_.activityTimeoutJson = QString::fromUtf8(c.announced);
    makeClient();
    start();
    ORVO_WAIT_TRUE(client_->isConnected());
    EXPECT_EQ(nextWait(), c.ping);
    const int pings = int(server_.received().count(QStringLiteral("pusher:ping")));
    clock_.advance(c.ping - milliseconds(1));
    EXPECT_EQ(server_.received().count(QStringLiteral("pusher:ping")), pings);
    clock_.advance(milliseconds(1));
    ORVO_WAIT_EQ(server_.received().count(QStringLiteral("pusher:ping")), pings + 1);
    // Then the pong is awaited for the client's pong timeout.
    EXPECT_EQ(nextWait(), seconds(30));
    client_.reset();
    ORVO_WAIT_EQ(server_.openConnections(), 0);
  }
}

TEST_F(RealtimeBoundsTest, AMessageKeepsTheServiceFromBeingPingedForTheTimeout) {
  server_.activityTimeoutJson = QStringLiteral("60");
  makeClient();
  start();
  ORVO_WAIT_TRUE(client_->isConnected());
  clock_.advance(seconds(40));
  server_.sendText(QStringLiteral(R"({"event":"pusher:pong","data":"{}"})"));
  ORVO_WAIT_EQ(events_.count(QStringLiteral("pusher:pong")), 1);
  clock_.advance(seconds(59));
  EXPECT_FALSE(server_.receivedEvent(QStringLiteral("pusher:ping")));
  clock_.advance(seconds(1));
  ORVO_WAIT_TRUE(server_.receivedEvent(QStringLiteral("pusher:ping")));
  // No pong within the pong timeout: the connection is given up and tried again.
  clock_.advance(seconds(30));
  ORVO_WAIT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_.front(), QStringLiteral("The realtime service stopped answering."));
}

// A service that closes every connection at once is tried less and less often: each wait doubles up to
// the ceiling, and each is drawn between half of it and all of it.
TEST_F(RealtimeBoundsTest, AttemptsAgainstAServiceThatClosesAtOnceBackOffToACeiling) {
  server_.closeAtOnce = true;
  struct Case {
    double draw;
    std::vector<milliseconds> waits;
  };
  const Case cases[] = {
      {1.0, {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(30), seconds(30)}},
      {0.0, {milliseconds(500), seconds(1), seconds(2), seconds(4), seconds(8), seconds(15), seconds(15)}},
      {0.5, {milliseconds(750), milliseconds(1500), seconds(3), seconds(6), seconds(12), milliseconds(22500)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    draw_ = c.draw;
    errors_.clear();
    makeClient();
    const int before = server_.connections();
    start();
    for (size_t i = 0; i < c.waits.size(); ++i) {
      ORVO_WAIT_EQ(errors_.size(), qsizetype(i + 1));
      EXPECT_EQ(server_.connections(), before + int(i) + 1);
      EXPECT_EQ(nextWait(), c.waits[i]) << "attempt " << i + 1;
      clock_.advance(c.waits[i] - milliseconds(1));
      EXPECT_EQ(server_.connections(), before + int(i) + 1);  // nothing before the wait is over
      clock_.advance(milliseconds(1));
    }
    client_.reset();
  }
}

// The waits start from the first again only after a connection that held, not after one the service
// dropped right after the handshake.
TEST_F(RealtimeBoundsTest, TheWaitsStartAgainOnlyAfterAConnectionThatHeld) {
  makeClient();
  start();
  auto dropAndReadWait = [&](int failures) -> std::optional<milliseconds> {
    [&] { ORVO_WAIT_EQ(server_.openConnections(), 1); }();
    [&] { ORVO_WAIT_TRUE(client_->isConnected()); }();
    server_.dropAll();
    [&] { ORVO_WAIT_EQ(errors_.size(), qsizetype(failures)); }();
    return nextWait();
  };
  EXPECT_EQ(dropAndReadWait(1), seconds(1));
  clock_.advance(seconds(1));
  EXPECT_EQ(dropAndReadWait(2), seconds(2));
  clock_.advance(seconds(2));
  EXPECT_EQ(dropAndReadWait(3), seconds(4));
  clock_.advance(seconds(4));
  ORVO_WAIT_TRUE(client_->isConnected());
  clock_.advance(seconds(29));
  EXPECT_EQ(dropAndReadWait(4), seconds(8));  // 29 seconds is not yet a connection that held
  clock_.advance(seconds(8));
  ORVO_WAIT_TRUE(client_->isConnected());
  clock_.advance(seconds(30));
  EXPECT_EQ(dropAndReadWait(5), seconds(1));
}

// A message above the limit is refused before it is taken in: the connection closes and is tried again.
TEST_F(RealtimeBoundsTest, AMessageAboveTheLimitClosesTheConnectionAndAReconnectFollows) {
  makeClient();
  start();
  ORVO_WAIT_TRUE(client_->isConnected());
  auto event = [](const char* name, qsizetype padding) {
    return QStringLiteral(R"({"event":"%1","data":"%2"})").arg(QLatin1String(name), QString(padding, u'x'));
  };
  server_.sendText(event("just-under", PusherClient::kMaxMessageBytes - 64));
  ORVO_WAIT_EQ(events_.count(QStringLiteral("just-under")), 1);
  EXPECT_TRUE(errors_.isEmpty());

  server_.sendText(event("too-large", 4 * PusherClient::kMaxMessageBytes));
  ORVO_WAIT_EQ(errors_.size(), 1);
  EXPECT_FALSE(client_->isConnected());
  EXPECT_EQ(events_.count(QStringLiteral("too-large")), 0);
  ASSERT_TRUE(nextWait().has_value());
  clock_.advance(*nextWait());
  ORVO_WAIT_EQ(server_.connections(), 2);
  ORVO_WAIT_TRUE(client_->isConnected());
}

}  // namespace
}  // namespace orvo::test
