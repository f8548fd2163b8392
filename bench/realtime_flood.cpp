// A flood of 200,000 frames on the branch's QR-menu channel, sent by the local back end's realtime service
// over 127.0.0.1 to the program's realtime client. The back end runs on a thread of its own, as a remote
// service would: it writes as fast as the connection takes, whatever the program's event loop is doing.
// Measured: how long the longest turn of the program's event loop takes while
// the flood is taken in (the gap between two runs of a zero timer, which runs once every turn), how long
// the whole flood takes until a call sent after it arrives, and the process's memory (peak and at the
// end). A few paid orders inside the flood must all arrive.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>

#include "backend/local_backend.h"
#include "backend/realtime/qr_menu_events.h"
#include "core/config/api_config.h"
#include "core/config/deployment_config.h"
#include "features/pos/realtime/pos_qr_menu_pusher_service.h"

namespace {

using orvo::Json;
using orvo::PosPusherStatus;
using orvo::PosQrMenuPusherService;

constexpr int kFrames = 200000;

// The process's resident memory in MiB: "VmHWM" (the peak) or "VmRSS" (now).
double memoryMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
  }
  return 0;
}

// Runs the loop until the condition holds or the limit passes; whether it held.
template <typename Condition>
bool spinUntil(Condition condition, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return condition();
}

// Runs `work` on the back end's thread and waits for it.
template <typename Work>
void onServer(QObject& server, Work work) {
  QMetaObject::invokeMethod(&server, work, Qt::BlockingQueuedConnection);
}

void BM_RealtimeFlood(benchmark::State& state) {
  QLoggingCategory::setFilterRules(QStringLiteral("orvo.*.info=false\norvo.*.debug=false"));
  QThread serverThread;
  QObject server;
  server.moveToThread(&serverThread);
  serverThread.start();
  std::unique_ptr<orvo::backend::LocalBackend> backend;
  quint16 port = 0;
  onServer(server, [&] {
    backend = std::make_unique<orvo::backend::LocalBackend>();
    port = backend->start(0);
  });
  auto stopServer = [&] {
    onServer(server, [&] {
      backend->stop();
      backend.reset();
    });
    serverThread.quit();
    serverThread.wait();
  };
  if (port == 0) {
    stopServer();
    state.SkipWithError("the local back end did not start");
    return;
  }
  const orvo::DeploymentConfig previous = orvo::DeploymentConfig::current();
  orvo::DeploymentConfig config = previous;
  QString token;
  onServer(server, [&] {
    const auto& account = backend->realtime().account();
    config.realtimeKey = account.key;
    config.realtimeAppId = account.appId;
    config.realtimeCluster = account.cluster;
    config.realtimeHost = backend->realtime().origin();
    config.wwwHost = backend->origin();
    token = backend->issueToken(QStringLiteral("1"));
  });
  config.realtimeSecret.clear();
  config.primaryServiceDomain.clear();
  config.alternateServiceDomain.clear();
  orvo::DeploymentConfig::install(config);
  orvo::ApiConfig::applyEnvironment(QStringLiteral("www"));

  const QString channel = orvo::backend::qrMenuChannel(QStringLiteral("1"));
  auto frame = [&](const char* event, const Json& data) {
    return QString::fromStdString(Json{{"event", event}, {"channel", channel.toStdString()}, {"data", data.dump()}}.dump());
  };
  auto subscribers = [&] {
    int count = 0;
    onServer(server, [&] { count = backend->realtime().subscriberCount(channel); });
    return count;
  };

  double longestTurnMs = 0;
  double floodMs = 0;
  int paidOrders = 0;
  for (auto _ : state) {
    PosQrMenuPusherService::Options options;
    options.reconnectDelay = std::chrono::milliseconds(50);
    options.maxReconnectDelay = std::chrono::milliseconds(200);
    PosQrMenuPusherService service(options);
    bool markerArrived = false;
    paidOrders = 0;
    QObject::connect(&service, &PosQrMenuPusherService::calls, &service, [&](const orvo::WaiterCallRequest& call) {
      if (call.id == QLatin1String("after-flood")) markerArrived = true;
      if (call.id.startsWith(QLatin1String("qr-order:"))) ++paidOrders;
    });
    service.sync(QStringLiteral("1"), QStringLiteral("1"), token);
    if (!spinUntil([&] { return service.status() == PosPusherStatus::subscribed && subscribers() == 1; }, 20000)) {
      state.SkipWithError("the realtime client did not subscribe");
      break;
    }

    // The whole flood is queued on the back end's side; its thread sends it while the program takes it in.
    onServer(server, [&] {
      for (int i = 0; i < kFrames; ++i) {
        if (i % 50000 == 10) {
          backend->realtime().sendRaw(frame("order-paid-and-confirmed", Json{{"invoice_id", 9000 + i}}));
        }
        backend->realtime().sendRaw(frame("waiter-called", Json{{"clientRequestId", "flood-" + std::to_string(i)},
                                                                  {"tableName", "Table " + std::to_string(i % 40)},
                                                                  {"requestType", "assistance"}}));
      }
      orvo::backend::emitWaiterCall(*backend, QStringLiteral("1"), QStringLiteral("after-flood"), 1,
                                    QStringLiteral("Table 1"));
    });

    QElapsedTimer sinceTurn;
    QElapsedTimer flood;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    double longest = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
      longest = std::max(longest, sinceTurn.nsecsElapsed() / 1e6);
      sinceTurn.restart();
    });
    flood.start();
    sinceTurn.start();
    heartbeat.start();
    const bool arrived = spinUntil([&] { return markerArrived; }, 300000);
    heartbeat.stop();
    floodMs = flood.nsecsElapsed() / 1e6;
    longestTurnMs = longest;
    state.SetIterationTime(floodMs / 1000.0);
    if (!arrived) {
      state.SkipWithError("the call after the flood did not arrive");
      break;
    }
  }
  state.counters["longest_turn_ms"] = longestTurnMs;
  state.counters["flood_ms"] = floodMs;
  state.counters["paid_orders"] = paidOrders;
  state.counters["peak_rss_mib"] = memoryMiB("VmHWM:");
  state.counters["rss_mib"] = memoryMiB("VmRSS:");
  stopServer();
  orvo::DeploymentConfig::install(previous);
  orvo::ApiConfig::applyEnvironment(QStringLiteral("www"));
}
BENCHMARK(BM_RealtimeFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
