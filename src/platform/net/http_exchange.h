#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include "platform/net/http_client_options.h"
#include "platform/net/http_request.h"
#include "platform/net/http_response.h"
#include "platform/net/request_interceptor.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace orvo::net::detail {

class ReplyWatch;

inline constexpr int kMaxRedirects = 5;

// Everything one request needs from its client, copied so the client may go away meanwhile.
struct ExchangeContext {
  QPointer<QNetworkAccessManager> manager;
  HttpClientOptions options;
  std::vector<std::shared_ptr<RequestInterceptor>> interceptors;
};

// Takes the body of an answer as it arrives: into memory up to the client's answer cap, or into a file
// (downloads). A sink that is handed more than it may take aborts the reply through the watch.
class BodySink {
public:
  virtual ~BodySink() = default;
  // Called for each reply (each redirect hop) before it can deliver data.
  virtual void attach(QNetworkReply* reply, ReplyWatch* watch) = 0;
  // Called when that reply finished with an answer; gives the bytes that belong in the response's
  // body (those the sink did not keep for itself).
  virtual QByteArray finish(QNetworkReply* reply) = 0;
};

// How much of an answer the network layer may hold before the program has taken it: beyond this it stops
// reading from the connection, so a busy event loop never lets a fast server fill memory.
inline constexpr qint64 kReadAheadBytes = 1024 * 1024;

// The failure message of an answer cut at `maxBytes`.
QString tooLargeMessage(qint64 maxBytes, bool download);
// Whether the reply announces (Content-Length) more than `maxBytes`.
bool announcesMoreThan(const QNetworkReply& reply, qint64 maxBytes);
// The body's size as the reply announces it, or -1 when it announces none or counts compressed bytes.
qint64 announcedBodySize(const QNetworkReply& reply);
// Whether the reply's status is 2xx.
bool hasSuccessStatus(const QNetworkReply& reply);

// The absolute URL of a request: its path when that is an absolute http(s) URL, else base URL +
// path, with the query items percent-encoded and appended. Throws HttpError Unknown when that
// does not make an absolute http or https URL.
QUrl resolveUrl(const QString& baseUrl, const QString& path, const QueryItems& query);

// Sends `request` (following redirects) and gives the answer, or throws HttpError. Without a sink the
// answer's body is kept in memory, up to the client's maxAnswerBytes.
QCoro::Task<HttpResponse> runExchange(ExchangeContext context, HttpRequest request, BodySink* sink = nullptr);

}  // namespace orvo::net::detail
