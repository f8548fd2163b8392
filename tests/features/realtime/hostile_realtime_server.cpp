/*
 * Runs a WebSocket server on the loopback address that hands each client a Pusher handshake and
 * then misbehaves as the test tells it. A new connection is counted, then either closed or kept in
 * sockets_, where its messages are recorded by event name. closeAtOnce and activityTimeoutJson are
 * read when a connection arrives, so a test sets them before the client connects.
 */
#include "hostile_realtime_server.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include "platform/realtime/pusher_client.h"

namespace orvo::test {

HostileRealtimeServer::HostileRealtimeServer()
    : server_(std::make_unique<QWebSocketServer>(QStringLiteral("hostile"), QWebSocketServer::NonSecureMode)) {
  // Port 0 lets the system pick a free port, which url() reads back.
  server_->listen(QHostAddress::LocalHost, 0);
  QObject::connect(server_.get(), &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* socket = server_->nextPendingConnection()) {
      ++connections_;
      socket->setParent(this);
      if (closeAtOnce) {
        socket->close();
        socket->deleteLater();
        continue;
      }
      sockets_.push_back(socket);
      QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
        received_.append(QJsonDocument::fromJson(message.toUtf8()).object().value(QStringLiteral("event")).toString());
      });
      QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        std::erase(sockets_, socket);
        socket->deleteLater();
      });
      QString data = QStringLiteral(R"({"socket_id":"%1.42")").arg(connections_);
      // Spliced in as raw text, so that 1e300 or a quoted "30" reaches the client exactly as the
      // test wrote it.
      if (!activityTimeoutJson.isEmpty()) data += QStringLiteral(R"(,"activity_timeout":)") + activityTimeoutJson;
      data += u'}';
      QJsonObject frame{{QStringLiteral("event"), QStringLiteral("pusher:connection_established")},
                        {QStringLiteral("data"), data}};
      socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    }
  });
}

HostileRealtimeServer::~HostileRealtimeServer() {
  for (QWebSocket* socket : sockets_) socket->disconnect(this);
  server_->close();
}

QUrl HostileRealtimeServer::url() const {
  return PusherClient::connectionUrl(QStringLiteral("ws"), QStringLiteral("127.0.0.1"), server_->serverPort(),
                                     QStringLiteral("0123456789abcdef0123"));
}

int HostileRealtimeServer::openConnections() const { return int(sockets_.size()); }

void HostileRealtimeServer::sendText(const QString& message) {
  for (QWebSocket* socket : sockets_) socket->sendTextMessage(message);
}

void HostileRealtimeServer::dropAll() {
  // The disconnected handler erases from sockets_ and may run inside abort(), so the loop walks a
  // copy.
  const std::vector<QWebSocket*> open = sockets_;
  for (QWebSocket* socket : open) socket->abort();
}

}  // namespace orvo::test
