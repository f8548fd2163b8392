#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <utility>

class QTcpSocket;

namespace orvo::net::test {

using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct ReceivedRequest {
  QByteArray method;
  QByteArray target;  // path and query, as sent
  RawHeaders headers;
  QByteArray body;

  bool hasHeader(const QByteArray& name) const;
  QByteArray header(const QByteArray& name) const;  // first field of that name, any case
  QByteArray path() const;
  QByteArray rawQuery() const;
};

// What the server does with one connection: write each step's bytes after its delay, then close
// the connection (or keep it open and say nothing more).
struct ScriptedReply {
  struct Step {
    int delayMs = 0;
    QByteArray bytes;
  };
  QList<Step> steps;
  bool closeAtEnd = true;

  // A whole answer with Content-Length and "Connection: close".
  static ScriptedReply answer(int status, const QByteArray& body = {}, const RawHeaders& headers = {});
  // The status line and headers of an answer (with Content-Length `contentLength`), no body.
  static QByteArray head(int status, qint64 contentLength, const RawHeaders& headers = {});
  // Reads the request and never answers.
  static ScriptedReply silence();
  // Reads the request and closes the connection without a word.
  static ScriptedReply hangUp();
};

// A tiny HTTP/1.1 server on 127.0.0.1 (port chosen by the system) that answers each connection
// with what its handler scripts, and records the requests.
class TestHttpServer : public QObject {
public:
  using Handler = std::function<ScriptedReply(const ReceivedRequest&)>;

  explicit TestHttpServer(Handler handler = {});

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  // false: hand the request to the handler once its headers arrived and stop reading, so the body
  // stays unread and the client's sending stalls.
  void setReadBodies(bool read) { readBodies_ = read; }

  quint16 port() const { return server_.serverPort(); }
  QString origin() const;  // "http://127.0.0.1:<port>"
  const QList<ReceivedRequest>& requests() const { return requests_; }

private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void play(QTcpSocket* socket, ScriptedReply reply, int index);

  QTcpServer server_;
  Handler handler_;
  bool readBodies_ = true;
  QList<ReceivedRequest> requests_;
  QHash<QTcpSocket*, QByteArray> pending_;  // connections still reading their request
};

}  // namespace orvo::net::test
