// A burst of messages from the local back end's realtime service is handed on in the order it came, over
// several turns of the event loop: what else the loop has to do runs in between. The end of the connection
// comes after the messages before it.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

#include "platform/realtime/pusher_client.h"
#include "support/local_backend_fixture.h"
#include "support/wait_until.h"

namespace orvo::test {
namespace {

class RealtimeSlicesTest : public LocalBackendFixture {};

// The back end on a thread of its own, as a remote service: it sends as fast as the connection takes,
// whatever the client's event loop is doing.
class ThreadedBackend {
public:
  ThreadedBackend() {
    context_.moveToThread(&thread_);
    thread_.start();
    run([this] {
      backend_ = std::make_unique<backend::LocalBackend>();
      port_ = backend_->start(0);
    });
  }
  ~ThreadedBackend() {
    run([this] {
      backend_->stop();
      backend_.reset();
    });
    thread_.quit();
    thread_.wait();
  }
  template <typename Work>
  void run(Work work) {
    QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
  }
  backend::LocalBackend& backend() { return *backend_; }
  quint16 port() const { return port_; }

private:
  QThread thread_;
  QObject context_;
  std::unique_ptr<backend::LocalBackend> backend_;
  quint16 port_ = 0;
};

TEST(RealtimeSlicesOverTheWireTest, ABurstIsHandedOnInOrderWhileTheLoopGoesOn) {
  ThreadedBackend server;
  ASSERT_NE(server.port(), 0);
  PusherClient::Options options;
  server.run([&] {
    options.url = PusherClient::connectionUrl(QStringLiteral("ws"), QStringLiteral("127.0.0.1"),
                                              server.backend().realtime().port(), server.backend().realtime().account().key);
  });
  PusherClient client(options, [](const QString&, std::function<void()>) {});
  std::vector<int> seen;
  std::optional<std::size_t> seenWhenPostedRan;
  QObject::connect(&client, &PusherClient::eventReceived, &client, [&](const PusherEvent& event) {
    if (event.name != QLatin1String("burst")) return;
    seen.push_back(event.dataText().section(u':', 0, 0).toInt());
    if (seen.size() == 1) {
      // Posted while the burst is handed on: the loop runs it before the burst is done.
      QMetaObject::invokeMethod(&client, [&] { seenWhenPostedRan = seen.size(); }, Qt::QueuedConnection);
    }
  });
  auto connecting = client.connect();
  Q_UNUSED(connecting);
  ORVO_WAIT_TRUE(client.isConnected());

  // Far more than one slice, and more than one read of the socket takes.
  constexpr int kBurst = 20000;
  const QString padding(100, u'p');
  server.run([&] {
    for (int i = 0; i < kBurst; ++i) {
      server.backend().realtime().sendRaw(QStringLiteral(R"({"event":"burst","data":"%1:%2"})").arg(i).arg(padding));
    }
  });
  ORVO_WAIT_EQ_FOR(seen.size(), std::size_t(kBurst), 60000);
  ASSERT_TRUE(seenWhenPostedRan.has_value());
  EXPECT_LE(*seenWhenPostedRan, std::size_t(PusherClient::kSliceFrames));
  std::size_t outOfOrder = 0;
  for (int i = 0; i < kBurst; ++i) outOfOrder += seen[std::size_t(i)] == i ? 0 : 1;
  EXPECT_EQ(outOfOrder, 0u);
}

// The end of a connection is handled after the messages that came before it.
TEST_F(RealtimeSlicesTest, MessagesBeforeAnAbruptCloseAreHandedOnBeforeTheLoss) {
  PusherClient::Options options;
  options.url = PusherClient::connectionUrl(QStringLiteral("ws"), QStringLiteral("127.0.0.1"),
                                            backend().realtime().port(), backend().realtime().account().key);
  QStringList order;
  PusherClient client(options, [&](const QString&, std::function<void()>) { order << QStringLiteral("lost"); });
  QObject::connect(&client, &PusherClient::eventReceived, &client, [&](const PusherEvent& event) {
    if (event.name == QLatin1String("burst")) order << event.dataText();
  });
  auto connecting = client.connect();
  Q_UNUSED(connecting);
  ORVO_WAIT_TRUE(client.isConnected());
  constexpr int kBurst = 3000;
  for (int i = 0; i < kBurst; ++i) {
    backend().realtime().sendRaw(QStringLiteral(R"({"event":"burst","data":"%1"})").arg(i));
  }
  ORVO_WAIT_TRUE(order.size() >= 1);
  backend().realtime().dropConnections();
  ORVO_WAIT_TRUE_FOR(order.contains(QStringLiteral("lost")), 30000);
  // Whatever arrived came in order and before the loss was reported.
  EXPECT_EQ(order.last(), QStringLiteral("lost"));
  for (int i = 0; i + 1 < order.size(); ++i) EXPECT_EQ(order[i], QString::number(i)) << i;
}

}  // namespace
}  // namespace orvo::test
