// orvo-backend: the local back end as a program, for the demo.
//   orvo-backend [--port 8765] [--realtime-port <port + 1>] [--data <file>]
// Serves on 127.0.0.1 until SIGINT or SIGTERM, then exits 0. The realtime (WebSocket) service listens on
// its own port (the HTTP port + 1 by default; any free port with --port 0); a waiter call or a paid QR-menu order is published with
//   curl -X POST -H 'Content-Type: application/json' -d '{"table_id": 3}' http://127.0.0.1:8765/dev/realtime/waiter-call
//   curl -X POST -H 'Content-Type: application/json' -d '{"table_id": 3}' http://127.0.0.1:8765/dev/realtime/paid-order
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include "backend/local_backend.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("orvo-backend"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("In-memory back end on 127.0.0.1 for the demo and tests."));
  parser.addHelpOption();
  const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                      QStringLiteral("port"), QStringLiteral("8765"));
  const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data file to load."),
                                      QStringLiteral("file"), orvo::backend::LocalBackend::defaultDataFile());
  const QCommandLineOption realtimePortOption(QStringLiteral("realtime-port"),
                                              QStringLiteral("Port of the realtime service (0: any free port)."),
                                              QStringLiteral("port"));
  parser.addOption(portOption);
  parser.addOption(realtimePortOption);
  parser.addOption(dataOption);
  parser.process(app);

  bool portOk = false;
  const uint port = parser.value(portOption).toUInt(&portOk);
  if (!portOk || port > 65535) {
    std::fprintf(stderr, "orvo-backend: --port takes a number from 0 to 65535\n");
    return 2;
  }

  uint realtimePort = port == 0 ? 0 : port + 1;
  if (parser.isSet(realtimePortOption)) realtimePort = parser.value(realtimePortOption).toUInt(&portOk);
  if (!portOk || realtimePort > 65535) {
    std::fprintf(stderr, "orvo-backend: --realtime-port takes a number from 0 to 65535\n");
    return 2;
  }

  orvo::backend::LocalBackend backend(parser.value(dataOption));
  backend.setRealtimePort(static_cast<quint16>(realtimePort));
  if (backend.start(static_cast<quint16>(port)) == 0) {
    std::fprintf(stderr, "orvo-backend: %s\n", qPrintable(backend.errorString()));
    return 1;
  }
  // Method, path and status only: headers, queries and bodies may carry tokens or customers' data.
  QObject::connect(&backend, &orvo::backend::LocalBackend::requestHandled,
                   [](const QString& method, const QString& path, int status) {
                     std::printf("%s %s -> %d\n", qPrintable(method), qPrintable(path), status);
                     std::fflush(stdout);
                   });

  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
    if (stopRequested) QCoreApplication::quit();
  });
  stopWatch.start(50);

  std::printf("orvo-backend listening on %s, realtime on %s\n", qPrintable(backend.origin()),
              qPrintable(backend.realtime().origin()));
  std::fflush(stdout);
  const int status = app.exec();
  backend.stop();
  return status;
}
