/*
 * Plays scripted answers to HTTP requests and records what arrived. A connection gathers bytes in
 * pending_ until its request is complete; the request is then stored, the handler picks a
 * ScriptedReply, and play writes the steps one timer at a time. Leaving pending_ marks the request
 * as handled, so later bytes on that connection are dropped and each connection yields one request
 * at most. Everything runs through signals and timers, so the thread's event loop must be turning.
 */
#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace orvo::net::test {

namespace {

QByteArray reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 422: return "Unprocessable Content";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

bool ReceivedRequest::hasHeader(const QByteArray& name) const {
  for (const auto& field : headers) {
    if (field.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// A missing field and an empty one both give an empty array; hasHeader tells them apart.
QByteArray ReceivedRequest::header(const QByteArray& name) const {
  for (const auto& field : headers) {
    if (field.first.compare(name, Qt::CaseInsensitive) == 0) return field.second;
  }
  return {};
}

QByteArray ReceivedRequest::path() const {
  const qsizetype mark = target.indexOf('?');
  return mark < 0 ? target : target.left(mark);
}

QByteArray ReceivedRequest::rawQuery() const {
  const qsizetype mark = target.indexOf('?');
  // For the target /a?b=1 this gives b=1 while path gives /a. A target without a question mark has
  // an empty query.
  return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

QByteArray ScriptedReply::head(int status, qint64 contentLength, const RawHeaders& headers) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  // The length is whatever the caller states, not measured, which lets a test promise more than it
  // sends.
  out += "Content-Length: " + QByteArray::number(contentLength) + "\r\nConnection: close\r\n\r\n";
  return out;
}

ScriptedReply ScriptedReply::answer(int status, const QByteArray& body, const RawHeaders& headers) {
  return {{{0, head(status, body.size(), headers) + body}}, true};
}

ScriptedReply ScriptedReply::silence() { return {{}, false}; }

ScriptedReply ScriptedReply::hangUp() { return {{}, true}; }

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

QString TestHttpServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void TestHttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // Makes this object the owner instead of server_. Children are then deleted in the QObject
    // destructor, after connections to this object are cut, so the destroyed handler below cannot
    // touch pending_ once it is gone.
    socket->setParent(this);
    pending_.insert(socket, {});
    // Covers a client that leaves before its request is complete, whose entry would otherwise keep
    // a dangling pointer as its key.
    connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void TestHttpServer::onReadyRead(QTcpSocket* socket) {
  auto state = pending_.find(socket);
  if (state == pending_.end()) {
    socket->readAll();  // the request was handled; ignore anything after it
    return;
  }
  // This refers into pending_, so it must not be used once the entry is erased below.
  QByteArray& buffer = *state;
  buffer += socket->readAll();
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  // The blank line may not have arrived yet; the bytes stay in the buffer and parsing starts over
  // with the next read.
  if (end < 0) return;

  ReceivedRequest request;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.target = requestLine.value(1);
  qint64 contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.append({name, value});
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) contentLength = value.toLongLong();
  }

  if (readBodies_) {
    // Without a Content-Length the expected size stays 0 and the request is complete at its blank
    // line. With the blank line at offset 120 and a length of 10, the buffer must reach 134 bytes.
    if (buffer.size() - (end + 4) < contentLength) return;  // wait for the rest of the body
    request.body = buffer.mid(end + 4, contentLength);
  } else {
    socket->setReadBufferSize(1);  // leave the body in the network buffers
    // Without this, a later readyRead would find no pending entry and reach the readAll above,
    // draining the body that should stay unread.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  }
  pending_.erase(state);

  // Recorded before the handler runs, so the request counts even when the script never answers.
  requests_.append(request);
  ScriptedReply reply = handler_ ? handler_(request) : ScriptedReply::answer(200);
  play(socket, std::move(reply), 0);
}

void TestHttpServer::play(QTcpSocket* socket, ScriptedReply reply, int index) {
  if (index >= reply.steps.size()) {
    // disconnectFromHost lets bytes still queued go out before closing. A script with no steps
    // comes straight here: hangUp closes, while silence leaves the connection open.
    if (reply.closeAtEnd) socket->disconnectFromHost();
    return;
  }
  // Copied because reply is moved into the lambda below, which would leave a reference into its
  // steps dangling.
  const ScriptedReply::Step step = reply.steps[index];
  // With the socket as context, the timer's call is dropped if the connection is deleted first.
  // Each delay counts from the previous step's write, so delays of 80 and 80 put the second write
  // at about 160 ms.
  QTimer::singleShot(step.delayMs, socket, [this, socket, reply = std::move(reply), index, bytes = step.bytes] {
    socket->write(bytes);
    socket->flush();
    play(socket, reply, index + 1);
  });
}

}  // namespace orvo::net::test
