/*
 * Builds requests for the HTTP verbs and hands them to detail::runExchange() together with the
 * client's options, manager and interceptors. Ordinary requests let the exchange collect the body
 * in memory. A download passes a FileSink instead, which streams a 2xx body into a QSaveFile while
 * the exchange runs. downloadTo() then commits that file, which puts it in place of the target; on
 * any exception the QSaveFile is destroyed uncommitted and the target stays as it was.
 */
#include "platform/net/http_client.h"

#include <QNetworkReply>
#include <QSaveFile>

#include <utility>

#include "platform/net/http_error.h"
#include "platform/net/reply_watch.h"
#include "platform/net/shared_network_access_manager.h"

namespace orvo::net {

namespace {

// Writes the body of a 2xx answer to the save file, up to the download cap; keeps any other answer's body
// for the error, up to the answer cap.
class FileSink final : public detail::BodySink {
public:
  FileSink(QSaveFile& file, HttpClient::ProgressCallback progress, qint64 maxFileBytes, qint64 maxOtherBytes)
      : file_(file), progress_(std::move(progress)), maxFileBytes_(maxFileBytes), maxOtherBytes_(maxOtherBytes) {}

  // Called once per hop, because one sink serves the whole redirect chain. The text of an earlier
  // hop is dropped; received_ needs no reset, since a 2xx answer is never followed as a redirect
  // and so file bytes come from one hop.
  void attach(QNetworkReply* reply, detail::ReplyWatch* watch) override {
    other_.clear();
    reply->setReadBufferSize(detail::kReadAheadBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [this, reply, watch] {
      // The status is known once the headers are in, and it decides which of the two caps applies.
      const bool success = detail::hasSuccessStatus(*reply);
      if (detail::announcesMoreThan(*reply, success ? maxFileBytes_ : maxOtherBytes_)) refuse(watch, success);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [this, reply, watch] { pump(*reply, watch); });
  }

  QByteArray finish(QNetworkReply* reply) override {
    // Picks up bytes that arrived after the last readyRead. The transfer has settled by now, so
    // there is no watch to abort.
    pump(*reply, nullptr);
    return detail::hasSuccessStatus(*reply) ? QByteArray() : std::exchange(other_, {});
  }

  // Tells downloadTo() about a write that failed during finish(), where no abort can report it.
  bool writeFailed() const { return writeFailed_; }

private:
  // Progress is counted here, chunk by chunk: the reply's own progress signal is rate-limited.
  void pump(QNetworkReply& reply, detail::ReplyWatch* watch) {
    if (refused_ || writeFailed_) return;
    const QByteArray chunk = reply.readAll();
    if (!detail::hasSuccessStatus(reply)) {
      other_ += chunk;
      if (other_.size() > maxOtherBytes_) refuse(watch, false);
      return;
    }
    // Without new bytes there is nothing to write and no progress to report.
    if (chunk.isEmpty()) return;
    // Checked before writing, so the file never passes the cap: with a cap of 100 and 90 bytes
    // received, a chunk of 20 is refused whole.
    if (received_ + chunk.size() > maxFileBytes_) {
      refuse(watch, true);
      return;
    }
    // A short write counts as a failure too, since the rest of the chunk would be missing from the
    // file.
    if (file_.write(chunk) != chunk.size()) {
      writeFailed_ = true;
      if (watch) watch->abortWith(HttpErrorKind::Unknown, QStringLiteral("The downloaded file could not be written."));
      return;
    }
    received_ += chunk.size();
    if (progress_) progress_(received_, detail::announcedBodySize(reply));
  }

  void refuse(detail::ReplyWatch* watch, bool download) {
    // Set before the abort, so that a pump() set off by it returns at once.
    refused_ = true;
    other_.clear();
    if (watch) {
      watch->abortWith(HttpErrorKind::Unknown, detail::tooLargeMessage(download ? maxFileBytes_ : maxOtherBytes_, download));
    }
  }

  // Held by reference: the file must outlive the sink, which downloadTo() ensures by declaring it
  // first.
  QSaveFile& file_;
  HttpClient::ProgressCallback progress_;
  qint64 maxFileBytes_;
  qint64 maxOtherBytes_;
  QByteArray other_;
  qint64 received_ = 0;
  bool writeFailed_ = false;
  bool refused_ = false;
};

detail::ExchangeContext contextOf(const HttpClientOptions& options, QNetworkAccessManager* manager,
                                  const std::vector<std::shared_ptr<RequestInterceptor>>& interceptors) {
  return {manager, options, interceptors};
}

QCoro::Task<HttpResponse> downloadTo(detail::ExchangeContext context, HttpRequest request, QString filePath,
                                     HttpClient::ProgressCallback progress) {
  // QSaveFile writes to a temporary file; the target is not touched before commit().
  QSaveFile file(filePath);
  if (!file.open(QIODevice::WriteOnly)) {
    throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The download file cannot be created."), QUrl(request.path));
  }
  // Reads the caps from the context, so it has to come before the context is moved into
  // runExchange(). The sink lives in this coroutine's frame and so outlasts the exchange that
  // points to it.
  FileSink sink(file, std::move(progress), context.options.maxDownloadBytes, context.options.maxAnswerBytes);
  HttpResponse response = co_await detail::runExchange(std::move(context), std::move(request), &sink);
  // After a failed write commit() is not even tried, which leaves an existing target in place.
  if (sink.writeFailed() || !file.commit()) {
    throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The downloaded file could not be saved."), response.url);
  }
  co_return response;
}

HttpRequest requestOf(const QString& method, const QString& path, HttpBody body) {
  HttpRequest request;
  request.method = method;
  request.path = path;
  request.body = std::move(body);
  return request;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options, QNetworkAccessManager* manager)
    : options_(std::move(options)), manager_(manager ? manager : sharedNetworkAccessManager()) {}

void HttpClient::addInterceptor(std::shared_ptr<RequestInterceptor> interceptor) {
  // A null interceptor is dropped here because runExchange() calls each one without a check.
  if (interceptor) interceptors_.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
  return detail::runExchange(contextOf(options_, manager_, interceptors_), std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::get(const QString& path, QueryItems query) {
  HttpRequest request = requestOf(QStringLiteral("GET"), path, {});
  request.query = std::move(query);
  return send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::getPage(const QString& path, QueryItems query) {
  HttpRequest request = requestOf(QStringLiteral("GET"), path, {});
  request.query = std::move(query);
  // runExchange() takes the smaller of this and the client's cap: 8 MiB against the default 64 MiB
  // gives 8, while a client limited to 1 MiB stays at 1.
  request.maxAnswerBytes = kMaxPageAnswerBytes;
  return send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(const QString& path, HttpBody body) {
  return send(requestOf(QStringLiteral("POST"), path, std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::postOnce(const QString& path, HttpBody body) {
  HttpRequest request = requestOf(QStringLiteral("POST"), path, std::move(body));
  // Makes startReply() send the body from a device that cannot be rewound, so Qt cannot repeat the
  // upload.
  request.sendOnce = true;
  return send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::put(const QString& path, HttpBody body) {
  return send(requestOf(QStringLiteral("PUT"), path, std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString& path, HttpBody body) {
  return send(requestOf(QStringLiteral("PATCH"), path, std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::deleteResource(const QString& path, HttpBody body) {
  return send(requestOf(QStringLiteral("DELETE"), path, std::move(body)));
}

QCoro::Task<HttpResponse> HttpClient::download(const QString& url, const QString& filePath, ProgressCallback progress,
                                               std::optional<CancelToken> cancelToken, TransferTimeouts timeouts) {
  HttpRequest request = requestOf(QStringLiteral("GET"), url, {});
  request.timeouts = timeouts;
  // Set on the request so that it takes precedence over the client's general deadline; by default
  // a download gets 30 minutes instead of 2.
  if (!request.timeouts.total) request.timeouts.total = options_.downloadDeadline;
  request.cancelToken = std::move(cancelToken);
  // An error page must never end up as the downloaded file.
  request.statusesBelow500AreAnswers = false;
  return downloadTo(contextOf(options_, manager_, interceptors_), std::move(request), filePath, std::move(progress));
}

}  // namespace orvo::net
