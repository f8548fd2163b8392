#pragma once

// A realtime service that misbehaves on purpose, on 127.0.0.1: it can close every connection at once,
// announce any activity timeout (as raw JSON text), send messages of any size and drop connections when
// told. It records what the clients sent.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace orvo::test {

class HostileRealtimeServer : public QObject {
  Q_OBJECT

public:
  HostileRealtimeServer();
  ~HostileRealtimeServer() override;

  // The client's address on this server (a valid app path and query).
  QUrl url() const;

  // Closes each new connection as soon as it is open, before any handshake.
  bool closeAtOnce = false;
  // The "activity_timeout" of the handshake as JSON text ("" leaves it out).
  QString activityTimeoutJson = QStringLiteral("120");

  int connections() const { return connections_; }
  int openConnections() const;
  // The "event" of every message the clients sent, in order.
  const QStringList& received() const { return received_; }
  bool receivedEvent(const QString& event) const { return received_.contains(event); }

  void sendText(const QString& message);
  // Cuts every open connection.
  void dropAll();

private:
  std::unique_ptr<QWebSocketServer> server_;
  std::vector<QWebSocket*> sockets_;
  int connections_ = 0;
  QStringList received_;
};

}  // namespace orvo::test
