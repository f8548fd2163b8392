/*
 * Sends requests for the tests and turns asynchronous Qt networking into plain calls that return a
 * result. call() passes the reply of sendRequest() to waitFor(), which runs a local event loop
 * until it finishes; readFromSocket() does the same for raw bytes. A shared time limit keeps both
 * loops from hanging a test.
 */
#include "http_test_client.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>

namespace orvo::test {

namespace {
// One minute, for both loops.
constexpr int kGuardMs = 60000;
}

// Returns the first match, ignoring case. A missing header and an empty one look the same.
QByteArray HttpResult::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// Invalid JSON gives a discarded value instead of an exception.
backend::Json HttpResult::json() const {
  return backend::Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QNetworkReply* sendRequest(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
                           const QByteArray& body, const HeaderList& headers) {
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  return manager.sendCustomRequest(request, method, body);
}

HttpResult waitFor(QNetworkReply* reply) {
  // A finished reply will not signal again, so waiting on it would last until the guard.
  if (!reply->isFinished()) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kGuardMs);
    loop.exec();
    EXPECT_TRUE(reply->isFinished()) << "no answer from the back end in time";
  }
  HttpResult result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.error = reply->error();
  if (reply->isOpen()) result.body = reply->readAll();
  result.headers = reply->rawHeaderPairs();
  // The reply must not be used after the caller returns to the event loop.
  reply->deleteLater();
  return result;
}

HttpResult call(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url, const QByteArray& body,
                const HeaderList& headers) {
  return waitFor(sendRequest(manager, method, url, body, headers));
}

QByteArray readFromSocket(QTcpSocket& socket, const std::function<bool(const QByteArray&)>& done) {
  QByteArray received;
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  auto check = [&] {
    received += socket.readAll();
    if (done(received) || socket.state() == QAbstractSocket::UnconnectedState) loop.quit();
  };
  QObject::connect(&socket, &QTcpSocket::readyRead, &loop, check);
  QObject::connect(&socket, &QTcpSocket::disconnected, &loop, check);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(kGuardMs);
  // Bytes that arrived before the connections above were made may bring no further signal, so they
  // are read first.
  received += socket.readAll();
  if (!done(received) && socket.state() != QAbstractSocket::UnconnectedState) loop.exec();
  received += socket.readAll();
  return received;
}

}  // namespace orvo::test
