#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "platform/net/cancel_token.h"
#include "platform/net/http_client_options.h"
#include "platform/net/http_exchange.h"
#include "platform/net/http_request.h"
#include "platform/net/http_response.h"
#include "platform/net/request_interceptor.h"

class QNetworkAccessManager;

namespace orvo::net {

// HTTP over a shared QNetworkAccessManager. Failures are thrown as HttpError. A request in flight
// keeps what it needs, so the client may be destroyed before the request ends.
//
// Redirects are followed here (at most kMaxRedirects, never from https to http): each hop is
// rebuilt from the caller's request and passes through the interceptors again, so headers they add
// for one origin do not travel to another, and an "Authorization" header set by the caller is
// dropped when the origin changes. A redirect that would carry a request body to another origin is
// refused (HttpError Unknown) instead of followed.
//
// Every exchange ends within its overall deadline (TransferTimeouts::total; a time-out error otherwise),
// and an answer whose body passes the client's maxAnswerBytes fails (HttpError Unknown) as soon as it
// announces or sends too much, so neither a trickling nor an endless server can hold or fill the program.
class HttpClient {
public:
  static constexpr int kMaxRedirects = detail::kMaxRedirects;

  // (bytes received, total bytes or -1 when the server did not say)
  using ProgressCallback = std::function<void(qint64 received, qint64 total)>;

  // Without a manager the process-wide one is used.
  explicit HttpClient(HttpClientOptions options = {}, QNetworkAccessManager* manager = nullptr);

  const HttpClientOptions& options() const { return options_; }
  // Interceptors run in the order they were added.
  void addInterceptor(std::shared_ptr<RequestInterceptor> interceptor);

  QCoro::Task<HttpResponse> send(HttpRequest request);
  QCoro::Task<HttpResponse> get(const QString& path, QueryItems query = {});
  // A GET of one page of a list: an answer past kMaxPageAnswerBytes fails as soon as it announces or
  // sends that much (HttpError Unknown), as any answer past the client's cap does.
  QCoro::Task<HttpResponse> getPage(const QString& path, QueryItems query = {});
  QCoro::Task<HttpResponse> post(const QString& path, HttpBody body = {});
  // A POST the transport never sends a second time by itself (HttpRequest::sendOnce): for writes the
  // server must not act on twice (a sale, a return, a cash movement).
  QCoro::Task<HttpResponse> postOnce(const QString& path, HttpBody body);
  QCoro::Task<HttpResponse> put(const QString& path, HttpBody body = {});
  QCoro::Task<HttpResponse> patch(const QString& path, HttpBody body = {});
  QCoro::Task<HttpResponse> deleteResource(const QString& path, HttpBody body = {});

  // Downloads `url` (absolute, or relative to the base URL) into `filePath`. The bytes go to a
  // temporary file beside it that replaces `filePath` only once everything arrived; a failed or
  // cancelled download leaves `filePath` as it was. Any status outside 2xx fails as BadResponse.
  // `timeouts` override the client's limits for this download; its overall deadline is the client's
  // downloadDeadline unless `timeouts` gives one. A file that grows past the client's maxDownloadBytes
  // fails the download. The answer comes back without its body.
  QCoro::Task<HttpResponse> download(const QString& url, const QString& filePath, ProgressCallback progress = {},
                                     std::optional<CancelToken> cancelToken = std::nullopt,
                                     TransferTimeouts timeouts = {});

private:
  HttpClientOptions options_;
  QPointer<QNetworkAccessManager> manager_;
  std::vector<std::shared_ptr<RequestInterceptor>> interceptors_;
};

}  // namespace orvo::net
