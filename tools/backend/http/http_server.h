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

  // After close(), listening on the same address with port 0 or the held port serves on the held port again.
  bool listen(const QHostAddress& address, quint16 port);
  bool isListening() const { return tcp_.isListening() && !holding_; }
  // The port served, or held since close().
  quint16 port() const { return tcp_.serverPort(); }
  QString errorString() const { return tcp_.errorString(); }
  // Stops serving and drops every open connection, answered or not. The port stays taken, and every new
  // connection is dropped at once, until the server listens again or goes: a stopped server is one that
  // cannot be reached, never one whose port another server on this machine took over (and answers its
  // clients' requests in its place).
  void close();

 private:
  void acceptConnections();

  HttpConnection::Handler handler_;
  QTcpServer tcp_;
  bool holding_ = false;  // closed, the port kept
};

}  // namespace orvo::backend
