#include "core/printing/tcp_printer_client.h"

#include <QLoggingCategory>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/async/completer.h"

namespace orvo {

namespace {

Q_LOGGING_CATEGORY(lcTcpPrinter, "orvo.printing")

enum class SocketWait { done, failed, timedOut };

// Waits until `done()` holds, checking whenever the socket reports progress, until the socket reports an
// error or the limit passes.
QCoro::Task<SocketWait> waitOn(QTcpSocket* socket, std::chrono::milliseconds limit, std::function<bool()> done) {
  if (done()) co_return SocketWait::done;
  Completer<SocketWait> outcome;
  QObject context;
  const auto check = [outcome, &done] {
    if (done()) outcome.complete(SocketWait::done);
  };
  QObject::connect(socket, &QAbstractSocket::connected, &context, check);
  QObject::connect(socket, &QAbstractSocket::stateChanged, &context, check);
  QObject::connect(socket, &QIODevice::bytesWritten, &context, check);
  QObject::connect(socket, &QAbstractSocket::errorOccurred, &context, [outcome, &done] {
    outcome.complete(done() ? SocketWait::done : SocketWait::failed);
  });
  QTimer::singleShot(limit, &context, [outcome] { outcome.complete(SocketWait::timedOut); });
  auto waiting = outcome.future();
  co_return co_await std::move(waiting);
}

QString socketMessage(const QTcpSocket& socket) {
  const QString text = socket.errorString().trimmed();
  return text.isEmpty() ? QStringLiteral("Printer connection failed") : text;
}

QString route(const QString& host, int port) {
  return QStringLiteral("TCP %1:%2").arg(host).arg(port);
}

}  // namespace

QCoro::Task<PrinterPrintResult> TcpPrinterClient::sendRaw(QString host, int port, QByteArray bytes) const {
  host = host.trimmed();
  if (host.isEmpty()) co_return PrinterPrintResult::failure(QStringLiteral("Missing host"));
  const QString where = route(host, port);
  const Limits limits = limits_;

  auto socket = std::make_unique<QTcpSocket>();
  QTcpSocket* raw = socket.get();
  raw->connectToHost(host, static_cast<quint16>(port));
  const SocketWait connecting =
      co_await waitOn(raw, limits.connect, [raw] { return raw->state() == QAbstractSocket::ConnectedState; });
  if (connecting != SocketWait::done) {
    const QString message =
        connecting == SocketWait::timedOut ? QStringLiteral("Connection timed out") : socketMessage(*raw);
    raw->abort();
    qCInfo(lcTcpPrinter) << "tcp print: connect failed" << where;
    co_return PrinterPrintResult::failure(message, where);
  }

  if (raw->write(bytes) != bytes.size()) {
    const QString message = socketMessage(*raw);
    raw->abort();
    co_return PrinterPrintResult::failure(message, where);
  }
  const SocketWait flushing = co_await waitOn(raw, limits.flush, [raw] { return raw->bytesToWrite() == 0; });
  if (flushing != SocketWait::done) {
    const QString message =
        flushing == SocketWait::timedOut ? QStringLiteral("Printer connection timed out") : socketMessage(*raw);
    raw->abort();
    qCInfo(lcTcpPrinter) << "tcp print: flush failed" << where;
    co_return PrinterPrintResult::failure(message, where);
  }

  raw->disconnectFromHost();
  const SocketWait closing =
      co_await waitOn(raw, limits.close, [raw] { return raw->state() == QAbstractSocket::UnconnectedState; });
  if (closing == SocketWait::timedOut) {
    raw->abort();
    co_return PrinterPrintResult::failure(QStringLiteral("Printer connection timed out"), where);
  }
  // An error while closing comes after every byte was handed over: the job went out.
  co_return PrinterPrintResult::ok(where);
}

QCoro::Task<PrinterConnectResult> TcpPrinterClient::testConnection(QString host, int port) const {
  host = host.trimmed();
  if (host.isEmpty()) co_return PrinterConnectResult::failure(QStringLiteral("Enter printer IP or hostname"));
  if (port < 1 || port > 65535) co_return PrinterConnectResult::failure(QStringLiteral("Port must be between 1 and 65535"));
  const Limits limits = limits_;

  auto socket = std::make_unique<QTcpSocket>();
  QTcpSocket* raw = socket.get();
  raw->connectToHost(host, static_cast<quint16>(port));
  const SocketWait connecting =
      co_await waitOn(raw, limits.test, [raw] { return raw->state() == QAbstractSocket::ConnectedState; });
  if (connecting != SocketWait::done) {
    const QString message =
        connecting == SocketWait::timedOut ? QStringLiteral("Connection timed out") : socketMessage(*raw);
    raw->abort();
    co_return PrinterConnectResult::failure(message);
  }
  raw->abort();
  co_return PrinterConnectResult::ok(QStringLiteral("Connected to %1:%2").arg(host).arg(port));
}

}  // namespace orvo
