#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include "backend/http/http_connection.h"

namespace orvo::backend {

// A small HTTP/1.1 server over QTcpServer: every request goes to one handler, whose answer may carry a
// delay. Runs on the thread that owns it.
class HttpServer : public QObject {
  Q_OBJECT

 public:
  explicit HttpServer(HttpConnection::Handler handler, QObject* parent = nullptr);
  ~HttpServer() override;

  bool listen(const QHostAddress& address, quint16 port);
  bool isListening() const { return tcp_.isListening(); }
  quint16 port() const { return tcp_.serverPort(); }
  QString errorString() const { return tcp_.errorString(); }
  // Stops listening and drops every open connection, answered or not.
  void close();

 private:
  void acceptConnections();

  HttpConnection::Handler handler_;
  QTcpServer tcp_;
};

}  // namespace orvo::backend
