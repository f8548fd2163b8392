#pragma once

// Plain QNetworkAccessManager calls against the in-process back end, waited for in the test's event loop.
#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <utility>

#include "backend/json.h"

namespace orvo::test {

struct HttpResult {
  int status = 0;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QByteArray body;
  QList<QNetworkReply::RawHeaderPair> headers;

  QByteArray header(const QByteArray& name) const;
  backend::Json json() const;
};

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

QNetworkReply* sendRequest(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
                           const QByteArray& body = {}, const HeaderList& headers = {});
// Runs the event loop until the reply finishes (or a 10 s guard runs out, which fails the test).
HttpResult waitFor(QNetworkReply* reply);
HttpResult call(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
                const QByteArray& body = {}, const HeaderList& headers = {});

// Runs the event loop until `done` holds for what the socket received, or it disconnects; returns all of it.
QByteArray readFromSocket(QTcpSocket& socket, const std::function<bool(const QByteArray&)>& done);

}  // namespace orvo::test
