#include "backend/http/http_server.h"

#include <QTcpSocket>

namespace orvo::backend {

HttpServer::HttpServer(HttpConnection::Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  connect(&tcp_, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer() { tcp_.close(); }  // open connections go with their parent

bool HttpServer::listen(const QHostAddress& address, quint16 port) { return tcp_.listen(address, port); }

void HttpServer::close() {
  tcp_.close();
  for (HttpConnection* connection : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
    connection->setParent(nullptr);  // it deletes itself once the event loop gets to it
    connection->shutdown();
  }
}

void HttpServer::acceptConnections() {
  while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
    new HttpConnection(socket, handler_, this);
  }
}

}  // namespace orvo::backend
