#include "fake_printer/fake_thermal_printer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace orvo::tools {

namespace {

// A thermal printer's input buffer is a few kilobytes.
constexpr int kReceiveBufferBytes = 8192;

}  // namespace

struct FakeThermalPrinter::Connection {
  std::unique_ptr<QTcpSocket> socket;
  QByteArray bytes;
  bool reading = false;
};

FakeThermalPrinter::FakeThermalPrinter(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeThermalPrinter::takeConnections);
}

FakeThermalPrinter::~FakeThermalPrinter() { stop(); }

void FakeThermalPrinter::setAnswer(Answer answer, std::chrono::milliseconds delay) {
  answer_ = answer;
  delay_ = delay;
}

quint16 FakeThermalPrinter::start(quint16 port) {
  const bool unreachable = answer_ == Answer::unreachable;
  if (unreachable) {
    // The system's queue of connections waiting to be taken holds one: the printer's own, below. Every
    // later attempt is dropped by the system and goes unanswered until the sender gives up.
    server_.setListenBacklogSize(0);
    server_.setMaxPendingConnections(0);
  }
  if (!server_.listen(QHostAddress::LocalHost, port)) return 0;
#ifdef Q_OS_UNIX
  // Inherited by the connections the system takes for this socket.
  const int size = kReceiveBufferBytes;
  ::setsockopt(static_cast<int>(server_.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
#endif
  if (unreachable) {
    occupier_ = std::make_unique<QTcpSocket>();
    occupier_->connectToHost(QHostAddress::LocalHost, server_.serverPort());
    occupier_->waitForConnected(5000);
  }
  return server_.serverPort();
}

void FakeThermalPrinter::stop() {
  server_.close();
  occupier_.reset();
  for (const std::unique_ptr<Connection>& connection : connections_) connection->socket->disconnect(this);
  connections_.clear();
}

void FakeThermalPrinter::takeConnections() {
  while (QTcpSocket* accepted = server_.nextPendingConnection()) {
    accepted->setParent(nullptr);
    auto connection = std::make_unique<Connection>();
    connection->socket.reset(accepted);
    Connection* raw = connection.get();
    connections_.push_back(std::move(connection));
    connect(accepted, &QTcpSocket::disconnected, this, [this, raw] { finish(raw); });
    // Until it is read, a connection's bytes stay in the system's buffers (the socket takes one byte).
    accepted->setReadBufferSize(1);
    Q_EMIT connectionOpened();
    switch (answer_) {
      case Answer::promptly: startReading(raw); break;
      case Answer::late: QTimer::singleShot(delay_, this, [this, raw] { startReading(raw); }); break;
      case Answer::never:
      case Answer::unreachable: break;
    }
  }
}

void FakeThermalPrinter::startReading(Connection* connection) {
  const auto alive = std::find_if(connections_.begin(), connections_.end(),
                                  [connection](const std::unique_ptr<Connection>& c) { return c.get() == connection; });
  if (alive == connections_.end() || connection->reading) return;
  connection->reading = true;
  QTcpSocket* socket = connection->socket.get();
  connect(socket, &QTcpSocket::readyRead, this, [connection] { connection->bytes += connection->socket->readAll(); });
  socket->setReadBufferSize(0);
  connection->bytes += socket->readAll();
  if (socket->state() != QAbstractSocket::ConnectedState) finish(connection);
}

void FakeThermalPrinter::finish(Connection* connection) {
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [connection](const std::unique_ptr<Connection>& c) { return c.get() == connection; });
  if (it == connections_.end()) return;
  // A held connection that closes before it was read was never printed.
  if (!connection->reading) return;
  const QByteArray bytes = connection->bytes + connection->socket->readAll();
  connection->socket->disconnect(this);
  connection->socket.release()->deleteLater();
  connections_.erase(it);
  // A connection that sent nothing (a connection test) prints nothing.
  if (bytes.isEmpty()) return;
  jobs_.append(bytes);
  Q_EMIT jobReceived(static_cast<int>(jobs_.size()) - 1);
}

}  // namespace orvo::tools
