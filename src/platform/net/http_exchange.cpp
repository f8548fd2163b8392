/*
 * Runs one HTTP exchange from the caller's request to an accepted answer or an HttpError.
 * runExchange() loops over hops: it copies the caller's request, merges headers, runs the
 * interceptors, encodes the body, starts a reply and waits until its ReplyWatch settles. A
 * BodySink collects the body meanwhile and enforces the size cap. The answer then either leads to
 * a further hop through redirected(), is returned, or is thrown as BadResponse. One deadline and
 * one sink serve all hops, while the reply and its watch belong to a single hop and end with it.
 */
#include "platform/net/http_exchange.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QLocale>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/async/next_signal.h"
#include "platform/net/http_error.h"
#include "platform/net/reply_watch.h"

namespace orvo::net::detail {

namespace {

// An exact comparison is enough, because QUrl turns the scheme into lower case when it parses an
// address.
bool isHttpScheme(const QString& scheme) { return scheme == u"http" || scheme == u"https"; }

// Other 3xx statuses, such as 304, are not followed and go through the ordinary acceptance check.
bool isRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The characters HTTP allows in header names and methods. The ranges are spelled out so that the
// result does not depend on the locale.
bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray& text) {
  return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isTokenChar);
}

// A value may not end its header line.
bool isSafeHeaderValue(const QByteArray& value) {
  // A line break would start another header field in the middle of the value.
  return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// The client's default headers, then the request's own (which replace defaults of the same name).
HttpHeaders mergedHeaders(const HttpHeaders& defaults, const HttpHeaders& own) {
  HttpHeaders merged = defaults;
  // All removals come before the first add. In a single loop, a second own field of the same name
  // would remove the first one just added.
  for (const auto& field : own.fields()) merged.remove(field.first);
  for (const auto& field : own.fields()) merged.add(field.first, field.second);
  return merged;
}

QNetworkRequest buildNetworkRequest(const HttpRequest& request, const QString& bodyContentType) {
  QNetworkRequest out(request.url);
  // Qt hands a 3xx answer back instead of following it, so that redirected() can apply the rules
  // for the next hop.
  out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

  HttpHeaders headers = request.headers;
  // Replaces a Content-Type the caller set: for a multipart body the header must name the very
  // boundary used in the bytes.
  if (!bodyContentType.isEmpty()) headers.set(QStringLiteral("Content-Type"), bodyContentType);

  // Fields of the same name go out as one comma-separated field.
  QList<QByteArray> names;
  // Runs parallel to `names`: the same index belongs to the same field.
  QList<QByteArray> values;
  for (const auto& [name, value] : headers.fields()) {
    // A character outside Latin-1 becomes '?', which is no token character, so such a name is
    // rejected below.
    const QByteArray rawName = name.toLatin1();
    const QByteArray rawValue = value.toUtf8();
    if (!isToken(rawName)) {
      throw HttpError(HttpErrorKind::Unknown, QStringLiteral("A request header has an invalid name."), request.url);
    }
    if (!isSafeHeaderValue(rawValue)) {
      throw HttpError(HttpErrorKind::Unknown,
                      QStringLiteral("The request header \"%1\" holds a line break.").arg(name), request.url);
    }
    const auto at = std::find_if(names.cbegin(), names.cend(), [&](const QByteArray& known) {
      return known.compare(rawName, Qt::CaseInsensitive) == 0;
    });
    if (at == names.cend()) {
      names.append(rawName);
      values.append(rawValue);
    } else {
      // setRawHeader() would replace an earlier value, hence the joining. "X-Tag: a" and "x-tag:
      // b" go out as "X-Tag: a, b", under the first spelling.
      QByteArray& joined = values[at - names.cbegin()];
      joined += ", " + rawValue;
    }
  }
  for (qsizetype i = 0; i < names.size(); ++i) out.setRawHeader(names[i], values[i]);
  return out;
}

// The body of a request sent once only (HttpRequest::sendOnce), readable once. When a connection closes
// before any answer, Qt resets the upload device and sends the request again by itself, although the
// server may have acted on it already (a sale stored twice). This device cannot be reset, so Qt reports
// the failure (ContentReSendError) instead. Qt reads it ahead of the socket, so a stalled upload shows as
// silence after the request rather than as a send time-out.
class OnceOnlyBody final : public QIODevice {
public:
  explicit OnceOnlyBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }

  // A sequential device has no position to seek back to, which together with reset() rules out a
  // second reading.
  bool isSequential() const override { return true; }
  qint64 size() const override { return data_.size(); }
  // The base class adds what QIODevice has already read into its own buffer but not yet passed on.
  qint64 bytesAvailable() const override { return data_.size() - read_ + QIODevice::bytesAvailable(); }
  bool reset() override { return false; }

protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 count = std::min<qint64>(max, data_.size() - read_);
    // -1 marks the end of the data, 0 only that nothing was asked for. With 10 bytes, 8 of them
    // read and room for 4, this call copies 2 and the next returns -1.
    if (count <= 0) return read_ >= data_.size() ? -1 : 0;
    std::copy_n(data_.constData() + read_, count, out);
    read_ += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray data_;
  qint64 read_ = 0;
};

QNetworkReply* startReply(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& verb,
                          const QByteArray& body, bool sendOnce) {
  // The verb must arrive in upper case, as runExchange() makes it. A GET, HEAD or DELETE with a
  // body falls through to the custom request at the end.
  if (verb == "GET" && body.isEmpty()) return manager.get(request);
  if (verb == "HEAD" && body.isEmpty()) return manager.head(request);
  if (verb == "DELETE" && body.isEmpty()) return manager.deleteResource(request);
  if (body.isEmpty()) {
    // Without an upload device Qt reports the request as sent once it is written, so the receive limit
    // starts then; an empty upload device would never report it. The length is still stated for servers
    // that want one on every write.
    QNetworkRequest bodyless(request);
    if (verb == "POST" || verb == "PUT" || verb == "PATCH") bodyless.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    return manager.sendCustomRequest(bodyless, verb);
  }
  if (sendOnce) {
    QNetworkRequest once(request);
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // With buffering off, Qt cannot find out the length of a sequential device, so it has to be
    // stated.
    once.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto* device = new OnceOnlyBody(body);
    QNetworkReply* reply = manager.sendCustomRequest(once, verb, device);
    // The device must last as long as the reply reads from it; as its child it is deleted with it.
    device->setParent(reply);
    return reply;
  }
  if (verb == "PUT") return manager.put(request, body);
  return manager.sendCustomRequest(request, verb, body);
}

// Keeps an answer's body in memory, refusing one longer than the cap as soon as it says so or sends it,
// and tells `progress` how much of a 2xx answer has arrived.
class MemorySink final : public BodySink {
public:
  MemorySink(qint64 maxBytes, std::function<void(qint64, qint64)> progress)
      : maxBytes_(maxBytes), progress_(std::move(progress)) {}

  void attach(QNetworkReply* reply, ReplyWatch* watch) override {
    // Starts each hop empty, so the body of a redirect neither counts towards the cap nor shows up
    // in the final answer.
    bytes_.clear();
    // Limits what Qt holds unread, so data piles up in bytes_, where it is counted.
    reply->setReadBufferSize(kReadAheadBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watch, [this, reply, watch] {
      // Fails early when Content-Length already exceeds the cap; pump() catches answers that state
      // no length.
      if (announcesMoreThan(*reply, maxBytes_)) refuse(watch);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, watch, [this, reply, watch] { pump(*reply, watch); });
  }

  QByteArray finish(QNetworkReply* reply) override {
    // Takes what came in after the last readyRead; the watch has settled and is not needed for an
    // abort.
    pump(*reply, nullptr);
    return std::exchange(bytes_, {});
  }

private:
  void pump(QNetworkReply& reply, ReplyWatch* watch) {
    if (refused_) return;
    const QByteArray chunk = reply.readAll();
    bytes_ += chunk;
    if (bytes_.size() > maxBytes_) {
      refuse(watch);
      return;
    }
    // The bodies of redirects and error answers are collected too, but are not reported as
    // progress.
    if (progress_ && !chunk.isEmpty() && hasSuccessStatus(reply)) progress_(bytes_.size(), announcedBodySize(reply));
  }

  void refuse(ReplyWatch* watch) {
    // Comes before the abort, so that data signalled during it is no longer collected.
    refused_ = true;
    bytes_.clear();
    if (watch) watch->abortWith(HttpErrorKind::Unknown, tooLargeMessage(maxBytes_, /*download=*/false));
  }

  qint64 maxBytes_;
  std::function<void(qint64, qint64)> progress_;
  QByteArray bytes_;
  bool refused_ = false;
};

// Ends the reply and its watch when the exchange leaves the hop, however it leaves it.
struct InFlight {
  // Both are QPointers because either object may be deleted elsewhere while the coroutine waits,
  // for instance a reply together with its manager.
  QPointer<QNetworkReply> reply;
  QPointer<ReplyWatch> watch;

  ~InFlight() {
    if (reply) {
      // The watch is cut off before abort(), which makes the reply emit its final signals; they
      // would otherwise reach a hop that is being left.
      if (watch) reply->disconnect(watch);
      if (reply->isRunning()) reply->abort();
      // Deleted later rather than now, since the coroutine may have been resumed from inside a
      // signal of one of these objects.
      reply->deleteLater();
    }
    if (watch) {
      watch->disconnect();
      watch->deleteLater();
    }
  }
};

bool isAnswerError(QNetworkReply::NetworkError error) {
  // Qt reports these for HTTP statuses; the answer itself arrived.
  const int code = error;
  // These are Qt's error codes, not HTTP statuses: 203 stands for a 404 and 403 for a 503.
  // ContentReSendError, 205, lies in the range as well although no answer came; runExchange()
  // therefore also asks for a status code.
  return code == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
         code == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

QString errorName(QNetworkReply::NetworkError error) {
  const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
  // valueToKey() gives null for a value the enum does not name; the number is shown then.
  return key ? QString::fromLatin1(key) : QString::number(error);
}

HttpError transportError(QNetworkReply::NetworkError error, bool requestWasSent, const QUrl& url) {
  const QString detail = QStringLiteral(" (%1)").arg(errorName(error));
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      // No connection was made: the request never left.
      return HttpError(HttpErrorKind::ConnectionError, QStringLiteral("Could not reach the server") + detail + u'.', url)
          .markRequestNeverLeft();
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:  // closed before an answer, not sent again
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      // Not marked as never sent, because these can also happen after the server has received the
      // request.
      return HttpError(HttpErrorKind::ConnectionError, QStringLiteral("Could not reach the server") + detail + u'.',
                       url);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
      // The distinction matters to callers: HttpError::requestNeverLeft() is true for
      // ConnectTimeout but not for ReceiveTimeout, after which the server may have acted on the
      // request.
      return requestWasSent
                 ? HttpError(HttpErrorKind::ReceiveTimeout, QStringLiteral("The server did not answer in time."), url)
                 : HttpError(HttpErrorKind::ConnectTimeout, QStringLiteral("Connecting to the server timed out."), url);
    case QNetworkReply::OperationCanceledError:
      // Covers a reply cancelled by something other than its watch; runExchange() handles the
      // watch's own aborts first.
      return HttpError(HttpErrorKind::Cancel, QStringLiteral("The request was cancelled."), url);
    case QNetworkReply::SslHandshakeFailedError:
      return HttpError(HttpErrorKind::Unknown,
                       QStringLiteral("The secure connection failed (bad or untrusted certificate)."), url);
    default:
      return HttpError(HttpErrorKind::Unknown, QStringLiteral("The request failed") + detail + u'.', url);
  }
}

HttpResponse readAnswer(QNetworkReply& reply, QByteArray body) {
  HttpResponse response;
  response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  response.reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    response.headers.add(QString::fromLatin1(name), QString::fromUtf8(value));
  }
  response.body = std::move(body);
  // Needs the headers and the body filled in above, since the content type decides how the body is
  // decoded.
  response.data = HttpResponse::decodeBody(response.body, response.headers.value(QStringLiteral("Content-Type")));
  response.url = reply.url();
  return response;
}

// The caller's request for the next hop of a redirect, or nothing when the answer is not one.
std::optional<HttpRequest> redirected(const HttpRequest& original, const HttpRequest& hop,
                                      const HttpResponse& answer) {
  if (!isRedirectStatus(answer.statusCode)) return std::nullopt;
  const QString location = answer.headers.value(QStringLiteral("Location")).trimmed();
  // A redirect status without a target is treated as an ordinary answer.
  if (location.isEmpty()) return std::nullopt;

  // Location may be relative to the address this hop really used: from /v1/items, "../login" leads
  // to /login.
  const QUrl target = hop.url.resolved(QUrl(location));
  if (!target.isValid() || !isHttpScheme(target.scheme()) || target.host().isEmpty()) {
    throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The server redirected to an unusable address."), hop.url);
  }
  if (hop.url.scheme() == u"https" && target.scheme() == u"http") {
    throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The server redirected from https to http."), hop.url);
  }

  // Starts from the caller's request, not from the hop, so that what interceptors added for this
  // address is left behind.
  HttpRequest next = original;
  // An absolute address, which makes resolveUrl() ignore the base URL on the next hop.
  next.path = target.toString(QUrl::FullyEncoded);
  next.query.clear();
  const QString method = original.method.trimmed().toUpper();
  // After a 303, PUT and POST become GET; after a 301 or 302 only POST does. A 307 or 308 keeps
  // method and body.
  const bool becomesGet = (answer.statusCode == 303 && method != u"HEAD") ||
                          ((answer.statusCode == 301 || answer.statusCode == 302) && method == u"POST");
  if (becomesGet) {
    next.method = QStringLiteral("GET");
    next.body = HttpBody();
  }
  // Default ports are filled in, so an https address without a port has the same origin as one
  // with :443.
  const bool sameOrigin = target.scheme() == hop.url.scheme() && target.host() == hop.url.host() &&
                          target.port(target.scheme() == u"https" ? 443 : 80) ==
                              hop.url.port(hop.url.scheme() == u"https" ? 443 : 80);
  if (!sameOrigin) {
    // What was meant for one server (sign-in details, a sale) never goes on to another one.
    if (!next.body.isNone()) {
      throw HttpError(HttpErrorKind::Unknown,
                      QStringLiteral("The server redirected a request with a body to another address."), hop.url);
    }
    next.headers.remove(QStringLiteral("Authorization"));
  }
  return next;
}

}  // namespace

QString tooLargeMessage(qint64 maxBytes, bool download) {
  // The C locale keeps the text the same on every system; 64 * 1024 * 1024 bytes read "64 MB".
  const QString size = QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeTraditionalFormat);
  return download ? QStringLiteral("The download is larger than the %1 allowed.").arg(size)
                  : QStringLiteral("The answer is larger than the %1 allowed.").arg(size);
}

bool announcesMoreThan(const QNetworkReply& reply, qint64 maxBytes) {
  const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
  // A missing length passes, as does one equal to the cap; the sinks count the bytes that really
  // arrive.
  return length.isValid() && length.toLongLong() > maxBytes;
}

qint64 announcedBodySize(const QNetworkReply& reply) {
  const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  // Qt unpacks compressed bodies, so the stated length would count packed bytes while progress
  // counts unpacked ones. -1 means the total is unknown.
  if (!encoding.isEmpty() && encoding != "identity") return -1;
  const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
  return length.isValid() ? length.toLongLong() : -1;
}

bool hasSuccessStatus(const QNetworkReply& reply) {
  // Before the headers arrive the attribute is empty and gives 0, which is no success.
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return status >= 200 && status < 300;
}

QUrl resolveUrl(const QString& baseUrl, const QString& path, const QueryItems& query) {
  const bool absolute = path.startsWith(u"http://", Qt::CaseInsensitive) ||
                        path.startsWith(u"https://", Qt::CaseInsensitive);
  // Base and path are joined without adding or removing a slash, so one of them has to bring it.
  QUrl url(absolute ? path : baseUrl + path);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
    throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The request address is not a valid absolute URL."), url);
  }
  if (!isHttpScheme(url.scheme())) {
    throw HttpError(HttpErrorKind::Unknown, QStringLiteral("Only http and https addresses can be requested."), url);
  }
  if (!query.isEmpty()) {
    // Items go in already percent-encoded, so that '+', '&', '=', '#' and '%' in free text reach
    // the server as themselves.
    QUrlQuery items;
    for (const auto& [key, value] : query) {
      items.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                         QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    const QString existing = url.query(QUrl::FullyEncoded);
    const QString added = items.query(QUrl::FullyEncoded);
    // Keeps a query that is already part of the path: "page=2" and an item q with the value "a+b"
    // give "page=2&q=a%2Bb". The text is encoded already, so StrictMode takes it as it stands.
    url.setQuery(existing.isEmpty() ? added : existing + u'&' + added, QUrl::StrictMode);
  }
  return url;
}

// The context and the request are taken by value because the coroutine outlives the call that
// starts it. `sink` is a plain pointer, and the caller must keep it alive until the task ends.
QCoro::Task<HttpResponse> runExchange(ExchangeContext context, HttpRequest request, BodySink* sink) {
  // Read once per exchange; redirect targets are absolute, so a base URL that changes meanwhile
  // does not affect later hops.
  const QString baseUrl = context.options.baseUrl ? context.options.baseUrl() : QString();
  HttpRequest original = std::move(request);
  QUrl target = resolveUrl(baseUrl, original.path, original.query);
  std::optional<QDeadlineTimer> deadline;
  // Started once, before the first hop: with a total of 2 minutes, a first hop that takes 90
  // seconds leaves 30 for the rest.
  if (const auto total = context.options.timeouts.overriddenBy(original.timeouts).total) deadline.emplace(*total);
  // A request can lower the client's cap but not raise it: with 64 MiB on the client, asking for
  // 100 still gives 64.
  const qint64 maxAnswerBytes = std::min(context.options.maxAnswerBytes,
                                         original.maxAnswerBytes.value_or(context.options.maxAnswerBytes));
  MemorySink memory(maxAnswerBytes, original.progress);
  if (!sink) sink = &memory;

  for (int redirects = 0;; ++redirects) {
    // A fresh copy per hop, so changes made by interceptors do not build up over redirects.
    HttpRequest hop = original;
    hop.url = target;
    hop.headers = mergedHeaders(context.options.headers, original.headers);
    for (const auto& interceptor : context.interceptors) interceptor->onRequest(hop);
    // Checked again although resolveUrl() did so, because an interceptor may have changed the
    // address.
    if (!hop.url.isValid() || !isHttpScheme(hop.url.scheme()) || hop.url.host().isEmpty()) {
      throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The request address is not a valid absolute URL."),
                      hop.url);
    }

    // The flag has to be read before sending: a token runs no callback that is registered after it
    // was cancelled, and that may have happened during an earlier hop.
    if (hop.cancelToken && hop.cancelToken->isCancelled()) {
      throw HttpError(HttpErrorKind::Cancel, QStringLiteral("The request was cancelled."), hop.url);
    }
    HttpBody::Encoded body;
    try {
      body = hop.body.encode();
    } catch (const std::invalid_argument& e) {
      throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The request body cannot be sent: ") +
                                                  QString::fromUtf8(e.what()) + u'.',
                      hop.url);
    }
    // " post " becomes "POST", and an empty method means GET. startReply() relies on this form.
    QByteArray verb = hop.method.trimmed().toUpper().toLatin1();
    if (verb.isEmpty()) verb = "GET";
    if (!isToken(verb)) {
      throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The request method is not valid."), hop.url);
    }
    const QNetworkRequest networkRequest = buildNetworkRequest(hop, body.contentType);
    // Asked on each hop, because the manager may be destroyed while the coroutine is suspended.
    if (!context.manager) {
      throw HttpError(HttpErrorKind::Cancel, QStringLiteral("The network access manager is gone."), hop.url);
    }

    // From here on, every way out of this pass, be it a throw, `continue` or `co_return`, cleans
    // up the reply and its watch.
    InFlight flight;
    flight.reply = startReply(*context.manager, networkRequest, verb, body.bytes, hop.sendOnce);
    const TransferTimeouts timeouts = context.options.timeouts.overriddenBy(hop.timeouts);
    flight.watch = new ReplyWatch(flight.reply, timeouts, !body.bytes.isEmpty(), deadline);
    if (hop.cancelToken) flight.watch->watchCancel(*hop.cancelToken);
    // Connected before the coroutine gives control back to the event loop, so the sink is in place
    // when data arrives.
    sink->attach(flight.reply, flight.watch);

    // A watch that has settled already will not signal again, and waiting for it would never end.
    if (!flight.watch->isSettled()) co_await nextSignal(flight.watch.data(), &ReplyWatch::settled);

    // Comes before the reply's own error: an aborted reply reports OperationCanceledError, which
    // would turn a time-out or an oversized answer into Cancel.
    if (flight.watch->abortKind()) {
      throw HttpError(*flight.watch->abortKind(), flight.watch->abortMessage(), hop.url);
    }
    if (!flight.reply) {
      throw HttpError(HttpErrorKind::Cancel, QStringLiteral("The request was dropped before it finished."), hop.url);
    }
    QNetworkReply& reply = *flight.reply;
    // Both conditions are needed. A connection lost halfway through a 200 has a status but a
    // transport error, while a 404 has an error code and is still an answer.
    const bool answered =
        reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && isAnswerError(reply.error());
    if (!answered) throw transportError(reply.error(), flight.watch->requestWasSent(), hop.url);

    // Called for redirects and error answers as well, while `flight` still holds the reply.
    QByteArray bytes = sink->finish(&reply);
    HttpResponse answer = readAnswer(reply, std::move(bytes));

    if (std::optional<HttpRequest> next = redirected(original, hop, answer)) {
      // `redirects` counts those already followed: were the limit 5, the fifth would still be
      // followed and the sixth would fail.
      if (redirects >= kMaxRedirects) {
        throw HttpError(HttpErrorKind::Unknown, QStringLiteral("The server redirected too many times."), hop.url);
      }
      // The rewritten request becomes the base for later hops, so a dropped body or Authorization
      // header stays dropped even if a later redirect leads back.
      original = std::move(*next);
      target = resolveUrl(QString(), original.path, {});
      continue;
    }

    // The request's own choice comes before the client's. With the option on, a 404 is handed
    // back; off, it fails. A 503 fails either way.
    const bool belowFiveHundred = hop.statusesBelow500AreAnswers.value_or(context.options.statusesBelow500AreAnswers);
    const bool accepted = belowFiveHundred ? answer.statusCode < 500 : answer.isSuccess();
    if (!accepted) {
      // Runs before the answer is moved into the exception, and with the request as this hop sent
      // it.
      for (const auto& interceptor : context.interceptors) interceptor->onFailedAnswer(hop, answer);
      QString message = QStringLiteral("The server answered with status %1").arg(answer.statusCode);
      if (!answer.reason.isEmpty()) message += u' ' + answer.reason;
      throw HttpError(HttpErrorKind::BadResponse, message + u'.', hop.url, std::move(answer));
    }
    co_return answer;
  }
}

}  // namespace orvo::net::detail
