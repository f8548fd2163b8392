#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace orvo::net::test {

// A server that answers every connection with `head` and then sends `chunk` after `chunk` for as long as
// the client listens: every `intervalMs` (a trickle), or whenever the connection has room (a flood).
class StreamingServer : public QObject {
public:
  StreamingServer(QByteArray head, QByteArray chunk, int intervalMs);

  QString origin() const;
  // Body bytes written so far, over every connection.
  qint64 bodyBytesSent() const { return sent_; }
  // The most body bytes that can be on their way to a client that stopped reading: what this server
  // keeps queued plus the largest send and receive buffers this machine's kernel grows a connection to.
  qint64 mostBytesOnTheWay() const;

private:
  void serve(QTcpSocket* socket);
  void sendMore(QTcpSocket* socket);

  QTcpServer server_;
  QByteArray head_;
  QByteArray chunk_;
  int intervalMs_;
  qint64 sent_ = 0;
};

}  // namespace orvo::net::test
