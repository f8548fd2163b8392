/*
 * Sends bytes to a printer over a TCP socket, or only tries the connection, as coroutines that
 * report failures as results. Each network wait goes through waitOn(), with a condition on the
 * socket and a time limit. sendRaw() connects, writes, flushes and closes in that order, and a
 * connect, write or flush that fails aborts the socket and ends the job; testConnection() stops
 * after the connect. The coroutine owns the socket, so the conditions use a plain pointer to it.
 */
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
// error or the limit passes. Set up outside any coroutine: its callbacks only touch the waiter itself.
class SocketWaiter {
public:
  SocketWaiter(QTcpSocket* socket, std::chrono::milliseconds limit, std::function<bool()> done)
      : done_(std::move(done)) {
    // A condition that already holds may bring no further signal, so it is tested before anything
    // is connected; the flush of an empty job ends here.
    if (done_()) {
      outcome_.complete(SocketWait::done);
      return;
    }
    const auto check = [this] {
      if (done_()) outcome_.complete(SocketWait::done);
    };
    // With context_ as receiver, these connections end with the waiter, while the socket lives on
    // for the next wait.
    QObject::connect(socket, &QAbstractSocket::connected, &context_, check);
    QObject::connect(socket, &QAbstractSocket::stateChanged, &context_, check);
    QObject::connect(socket, &QIODevice::bytesWritten, &context_, check);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &context_,
                     [this] { outcome_.complete(done_() ? SocketWait::done : SocketWait::failed); });
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { outcome_.complete(SocketWait::timedOut); });
    timer_.setSingleShot(true);
    timer_.start(limit);
  }

  QCoro::Task<SocketWait> outcome() const { return outcome_.future(); }

private:
  std::function<bool()> done_;
  Completer<SocketWait> outcome_;
  QTimer timer_;
  QObject context_;  // last: its connections go first
};

QCoro::Task<SocketWait> waitOn(QTcpSocket* socket, std::chrono::milliseconds limit, std::function<bool()> done) {
  // Held by this coroutine's frame until the wait ends, at a fixed address: the waiter's callbacks
  // capture its pointer.
  const auto waiter = std::make_unique<SocketWaiter>(socket, limit, std::move(done));
  auto waiting = waiter->outcome();
  co_return co_await std::move(waiting);
}

QString socketMessage(const QTcpSocket& socket) {
  const QString text = socket.errorString().trimmed();
  return text.isEmpty() ? QStringLiteral("Printer connection failed") : text;
}

// A port outside the range would be cut to 16 bits and reach another port.
bool portInRange(int port) { return port >= 1 && port <= 65535; }
const QString kPortRangeMessage = QStringLiteral("Port must be between 1 and 65535");

QString route(const QString& host, int port) {
  return QStringLiteral("TCP %1:%2").arg(host).arg(port);
}

}  // namespace

QCoro::Task<PrinterPrintResult> TcpPrinterClient::sendRaw(QString host, int port, QByteArray bytes) const {
  host = host.trimmed();
  if (host.isEmpty()) co_return PrinterPrintResult::failure(QStringLiteral("Missing host"));
  const QString where = route(host, port);
  // Checked before the cast to quint16, which would turn 74636 into 9100.
  if (!portInRange(port)) co_return PrinterPrintResult::failure(kPortRangeMessage, where);
  // Copied before the first suspension, after which the client is not touched again, so it need
  // not outlive the send.
  const Limits limits = limits_;

  auto socket = std::make_unique<QTcpSocket>();
  QTcpSocket* raw = socket.get();
  raw->connectToHost(host, static_cast<quint16>(port));
  // Named first: GCC 12 destroys a capturing lambda written inside a co_await expression twice.
  std::function<bool()> connected = [raw] { return raw->state() == QAbstractSocket::ConnectedState; };
  // Zero means the system has taken the bytes from Qt's buffer, not that the printer has received
  // or printed them.
  std::function<bool()> flushed = [raw] { return raw->bytesToWrite() == 0; };
  std::function<bool()> closed = [raw] { return raw->state() == QAbstractSocket::UnconnectedState; };
  const SocketWait connecting = co_await waitOn(raw, limits.connect, std::move(connected));
  if (connecting != SocketWait::done) {
    // Taken before abort(), while the socket still describes this failure. A timeout comes from
    // the waiter's timer, not from the socket, so it has fixed words.
    const QString message =
        connecting == SocketWait::timedOut ? QStringLiteral("Connection timed out") : socketMessage(*raw);
    raw->abort();
    qCInfo(lcTcpPrinter) << "tcp print: connect failed" << where;
    co_return PrinterPrintResult::failure(message, where);
  }

  // An empty array passes: 0 bytes written equals a size of 0.
  if (raw->write(bytes) != bytes.size()) {
    const QString message = socketMessage(*raw);
    raw->abort();
    co_return PrinterPrintResult::failure(message, where);
  }
  const SocketWait flushing = co_await waitOn(raw, limits.flush, std::move(flushed));
  // Part of the job may have gone out by now, so a failure here does not mean that nothing was
  // printed.
  if (flushing != SocketWait::done) {
    const QString message =
        flushing == SocketWait::timedOut ? QStringLiteral("Printer connection timed out") : socketMessage(*raw);
    raw->abort();
    qCInfo(lcTcpPrinter) << "tcp print: flush failed" << where;
    co_return PrinterPrintResult::failure(message, where);
  }

  raw->disconnectFromHost();
  const SocketWait closing = co_await waitOn(raw, limits.close, std::move(closed));
  // Of the ways a close can end, only a timeout fails the job. With the default limits the three
  // waits add up to 24 seconds at most.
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
  if (!portInRange(port)) co_return PrinterConnectResult::failure(kPortRangeMessage);
  const Limits limits = limits_;

  auto socket = std::make_unique<QTcpSocket>();
  QTcpSocket* raw = socket.get();
  raw->connectToHost(host, static_cast<quint16>(port));
  std::function<bool()> connected = [raw] { return raw->state() == QAbstractSocket::ConnectedState; };
  const SocketWait connecting = co_await waitOn(raw, limits.test, std::move(connected));
  if (connecting != SocketWait::done) {
    const QString message =
        connecting == SocketWait::timedOut ? QStringLiteral("Connection timed out") : socketMessage(*raw);
    raw->abort();
    co_return PrinterConnectResult::failure(message);
  }
  // Nothing was written, so there is no flush or orderly close to wait for.
  raw->abort();
  co_return PrinterConnectResult::ok(QStringLiteral("Connected to %1:%2").arg(host).arg(port));
}

}  // namespace orvo
