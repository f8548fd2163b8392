/*
 * Serves an endless body to test clients. Each connection gets the head once its first bytes
 * arrive, and then chunks driven either by a timer or by the socket reporting progress. Both ways
 * go through sendMore, which adds to one byte count shared by the connections. Tests can compare
 * that count with mostBytesOnTheWay to see whether a client stopped taking data.
 */
#include "streaming_server.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>

namespace orvo::net::test {

StreamingServer::StreamingServer(QByteArray head, QByteArray chunk, int intervalMs)
    : head_(std::move(head)), chunk_(std::move(chunk)), intervalMs_(intervalMs) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
}

QString StreamingServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void StreamingServer::serve(QTcpSocket* socket) {
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // The request itself is not looked at; the answer starts once it arrived.
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    socket->readAll();
    // A request may arrive in several pieces, each raising readyRead; the property keeps the head
    // and the sending from starting twice.
    if (socket->property("answering").toBool()) return;
    socket->setProperty("answering", true);
    socket->write(head_);
    if (intervalMs_ > 0) {
      // As a child of the socket, the timer ends with the connection.
      auto* timer = new QTimer(socket);
      connect(timer, &QTimer::timeout, socket, [this, socket] { sendMore(socket); });
      timer->start(intervalMs_);
    } else {
      connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
        // Refilling below four chunks keeps the queue from running dry without letting it grow.
        // With 1000-byte chunks, a refill at 3999 queued bytes gives at most 4999.
        if (socket->bytesToWrite() < 4 * chunk_.size()) sendMore(socket);
      });
      sendMore(socket);
    }
  });
}

namespace {

// The largest buffer the kernel grows a TCP connection's buffer to ("min default max" in `path`), or
// `fallback` where the machine does not say.
qint64 largestTcpBuffer(const char* path, qint64 fallback) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return fallback;
  const QList<QByteArray> fields = file.readAll().simplified().split(' ');
  bool ok = false;
  const qint64 largest = fields.size() == 3 ? fields[2].toLongLong(&ok) : 0;
  return ok && largest > 0 ? largest : fallback;
}

}  // namespace

qint64 StreamingServer::mostBytesOnTheWay() const {
  constexpr qint64 kUnknownBuffer = 16LL * 1024 * 1024;
  // Five chunks cover the server's own queue: fewer than four before a refill, plus the one added.
  return 5 * chunk_.size() + largestTcpBuffer("/proc/sys/net/ipv4/tcp_wmem", kUnknownBuffer) +
         largestTcpBuffer("/proc/sys/net/ipv4/tcp_rmem", kUnknownBuffer);
}

void StreamingServer::sendMore(QTcpSocket* socket) {
  if (socket->state() != QAbstractSocket::ConnectedState) return;
  socket->write(chunk_);
  // Counts bytes when they are queued, not when the client receives them, and leaves out the head.
  sent_ += chunk_.size();
}

}  // namespace orvo::net::test
