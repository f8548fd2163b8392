/*
 * Turns the bytes of one socket into requests and writes the answers back. Arriving data gathers
 * in buffer_, and processBuffer alternates between reading a head and waiting for its body, then
 * hands the request to the handler. busy_ holds back the next request until send has written the
 * answer, either directly or from the delay timer. Once closing_ is set, incoming bytes are thrown
 * away; shutdown drops the socket and schedules deletion.
 */
#include "backend/http/http_connection.h"

#include <QTcpSocket>

#include <exception>

namespace orvo::backend {

namespace {

bool isToken(const QByteArray& text) {
  if (text.isEmpty()) return false;
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
    if (!ok) return false;
  }
  return true;
}

// Compares whole list items, so "keep-alive, close" contains "close" but "closed" does not.
bool hasToken(const QByteArray& headerValue, const QByteArray& token) {
  for (const QByteArray& piece : headerValue.split(',')) {
    if (piece.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, Handler handler, QObject* parent)
    : QObject(parent), socket_(socket), handler_(std::move(handler)) {
  socket_->setParent(this);
  delayTimer_.setSingleShot(true);
  delayTimer_.setTimerType(Qt::PreciseTimer);  // a delay means "at least", never a little less
  connect(&delayTimer_, &QTimer::timeout, this, [this] { send(delayed_); });
  connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::shutdown);
  // Bytes that arrived before the signal was connected may not raise it again, so a read is
  // scheduled; queued, it runs after the constructor has returned.
  if (socket_->bytesAvailable() > 0) QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

void HttpConnection::shutdown() {
  if (finished_) return;
  // Set before abort(), which can emit disconnected and so call this method again.
  finished_ = true;
  closing_ = true;
  delayTimer_.stop();
  socket_->abort();
  deleteLater();
}

void HttpConnection::onReadyRead() {
  if (closing_) {
    socket_->readAll();
    return;
  }
  buffer_.append(socket_->readAll());
  processBuffer();
}

// Runs until the buffer holds no complete request, an answer is pending or the connection is
// closing. It can be called at any time, since state_ and bodyLength_ remember where reading
// stopped.
void HttpConnection::processBuffer() {
  while (!busy_ && !closing_) {
    if (state_ == State::Head) {
      while (buffer_.startsWith("\r\n")) buffer_.remove(0, 2);  // stray line breaks between requests
      const qsizetype end = buffer_.indexOf("\r\n\r\n");
      if (end < 0) {
        // Without this check a client that never sends the blank line would make the buffer grow
        // without bound.
        if (buffer_.size() > kMaxHeadBytes) reject(431, QStringLiteral("Request header fields too large."));
        return;
      }
      if (end > kMaxHeadBytes) {
        reject(431, QStringLiteral("Request header fields too large."));
        return;
      }
      const QByteArray head = buffer_.left(end);
      buffer_.remove(0, end + 4);
      if (!parseHead(head)) return;
      state_ = State::Body;
    }
    if (buffer_.size() < bodyLength_) {
      // The client may be holding the body back until told to go on. The flag keeps this to one
      // interim answer per request, however many pieces the body arrives in.
      if (!continueSent_ && hasToken(current_.header("Expect"), "100-continue")) {
        continueSent_ = true;
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
      }
      return;
    }
    current_.body = buffer_.left(bodyLength_);
    buffer_.remove(0, bodyLength_);
    // What remains in the buffer belongs to the next request, so the state is reset before
    // dispatch.
    state_ = State::Head;
    dispatch();
  }
}

// Resets the per-request fields, then fills current_, keepAlive_, headRequest_ and bodyLength_. On
// false the refusal is already written and the connection closing, so the caller just returns.
bool HttpConnection::parseHead(const QByteArray& head) {
  current_ = HttpRequest();
  bodyLength_ = 0;
  continueSent_ = false;
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  if (requestLine.size() != 3 || !isToken(requestLine[0]) || !current_.setTarget(requestLine[1])) {
    reject(400, QStringLiteral("Malformed request line."));
    return false;
  }
  const QByteArray version = requestLine[2];
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    reject(505, QStringLiteral("HTTP version not supported."));
    return false;
  }
  current_.method = requestLine[0].toUpper();
  headRequest_ = current_.method == "HEAD";

  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith(' ') || line.startsWith('\t')) {
      reject(400, QStringLiteral("Folded header lines are not accepted."));
      return false;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.left(colon))) {
      reject(400, QStringLiteral("Malformed header line."));
      return false;
    }
    current_.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
  }

  const QByteArray connection = current_.header("Connection");
  // HTTP/1.1 stays open unless told "close"; HTTP/1.0 closes unless told "keep-alive".
  keepAlive_ = version == "HTTP/1.1" ? !hasToken(connection, "close") : hasToken(connection, "keep-alive");

  // Bodies are measured by Content-Length alone; reading on would take the chunks for the next
  // request.
  if (current_.hasHeader("Transfer-Encoding")) {
    reject(501, QStringLiteral("Chunked request bodies are not supported; send Content-Length."));
    return false;
  }
  const QList<QByteArray> lengths = current_.headerValues("Content-Length");
  if (!lengths.isEmpty()) {
    bool ok = false;
    const qlonglong length = lengths.first().toLongLong(&ok);
    bool consistent = ok && length >= 0;
    // Repeated headers must match byte for byte: "5" twice passes, "5" and "05" are refused.
    for (const QByteArray& other : lengths) consistent = consistent && other == lengths.first();
    if (!consistent) {
      reject(400, QStringLiteral("Invalid Content-Length."));
      return false;
    }
    if (length > kMaxBodyBytes) {
      reject(413, QStringLiteral("Request body too large."));
      return false;
    }
    bodyLength_ = static_cast<qsizetype>(length);
  }
  return true;
}

void HttpConnection::dispatch() {
  // Stays set until send has written the answer, so data arriving during a delay only collects in
  // buffer_.
  busy_ = true;
  HttpResponse response;
  try {
    response = handler_(std::move(current_));
  } catch (const std::exception&) {
    response = HttpResponse::message(500, QStringLiteral("Server Error."));
  }
  current_ = HttpRequest();
  if (response.delayMs > 0) {
    delayed_ = std::move(response);
    delayTimer_.start(delayed_.delayMs);
    return;
  }
  send(response);
}

void HttpConnection::send(const HttpResponse& response) {
  if (closing_) return;
  if (response.dropConnection) {
    shutdown();
    return;
  }
  write(response, keepAlive_, headRequest_);
  busy_ = false;
  // Cleared only after writing, because response may be a reference to delayed_ itself.
  delayed_ = HttpResponse();
  if (!keepAlive_) {
    closing_ = true;
    socket_->disconnectFromHost();
    return;
  }
  // After a delayed answer no new data may arrive to restart reading, so a buffered request needs
  // this call. Queuing it avoids nesting processBuffer inside itself.
  if (!buffer_.isEmpty()) QMetaObject::invokeMethod(this, &HttpConnection::processBuffer, Qt::QueuedConnection);
}

void HttpConnection::reject(int status, const QString& message) {
  write(HttpResponse::message(status, message), false, false);
  closing_ = true;
  buffer_.clear();
  socket_->disconnectFromHost();
}

void HttpConnection::write(const HttpResponse& response, bool keepAlive, bool headRequest) {
  QByteArray out;
  out.reserve(256 + response.body.size());
  out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + HttpResponse::reasonPhrase(response.status) +
         "\r\n";
  const bool bodyAllowed = HttpResponse::statusAllowsBody(response.status);
  for (const auto& [name, value] : response.headers) {
    // The connection decides framing and lifetime itself; a handler's copies of these three
    // headers would repeat or contradict the lines written below.
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) continue;
    if (name.compare("Connection", Qt::CaseInsensitive) == 0) continue;
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) continue;
    out += name + ": " + value + "\r\n";
  }
  if (bodyAllowed) out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  // An answer to HEAD keeps the Content-Length of the full body but leaves the body out.
  if (bodyAllowed && !headRequest) out += response.body;
  socket_->write(out);
}

}  // namespace orvo::backend
