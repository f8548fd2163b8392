/*
 * Turns pending TCP connections into HttpConnection children that share one handler; holding_
 * decides between serving and dropping them, as close() sets it with the listener still bound.
 */
#include "backend/http/http_server.h"

#include <QTcpSocket>

namespace orvo::backend {

HttpServer::HttpServer(HttpConnection::Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  connect(&tcp_, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer() { tcp_.close(); }  // open connections go with their parent

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
  if (holding_) {
    holding_ = false;
    // The listener is still bound, so clearing the flag is enough: held on 8765, port 0 or 8765
    // resumes at once.
    if (address == tcp_.serverAddress() && (port == 0 || port == tcp_.serverPort())) return true;
    tcp_.close();
  }
  return tcp_.listen(address, port);
}

void HttpServer::close() {
  holding_ = tcp_.isListening();
  for (HttpConnection* connection : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
    // Detached first, so a repeated close() does not find it again.
    connection->setParent(nullptr);  // it deletes itself once the event loop gets to it
    connection->shutdown();
  }
}

void HttpServer::acceptConnections() {
  while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
    if (holding_) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    new HttpConnection(socket, handler_, this);
  }
}

}  // namespace orvo::backend
