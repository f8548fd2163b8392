#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"

class QTcpSocket;

namespace orvo::backend {

// One client connection speaking HTTP/1.1: keep-alive, Content-Length bodies, requests answered one at a
// time and in order (a pipelined request waits until the answer before it, delayed or not, is written).
// A delayed answer holds only its own connection; other connections go on being served.
class HttpConnection : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<HttpResponse(HttpRequest)>;

  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
  static constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

  // Takes ownership of the socket.
  HttpConnection(QTcpSocket* socket, Handler handler, QObject* parent = nullptr);

  // Drops the connection now, without answering what is pending; the object deletes itself later.
  void shutdown();

 private:
  enum class State { Head, Body };

  void onReadyRead();
  void processBuffer();
  bool parseHead(const QByteArray& head);
  void dispatch();
  void send(const HttpResponse& response);
  // Answers a request the connection cannot read and closes it.
  void reject(int status, const QString& message);
  void write(const HttpResponse& response, bool keepAlive, bool headRequest);

  QTcpSocket* socket_;
  Handler handler_;
  QByteArray buffer_;
  State state_ = State::Head;
  HttpRequest current_;
  qsizetype bodyLength_ = 0;
  bool keepAlive_ = true;
  bool headRequest_ = false;
  bool continueSent_ = false;
  bool busy_ = false;
  bool closing_ = false;   // no further request is read
  bool finished_ = false;  // dropped; deletes itself
  QTimer delayTimer_;
  HttpResponse delayed_;
};

}  // namespace orvo::backend
