#pragma once

#include <QString>

#include <QtGlobal>

#include <chrono>
#include <functional>

#include "platform/net/http_headers.h"
#include "platform/net/transfer_timeouts.h"

namespace orvo::net {

// Limits every client starts with.
inline constexpr std::chrono::milliseconds kDefaultRequestDeadline = std::chrono::minutes(2);
inline constexpr std::chrono::milliseconds kDefaultDownloadDeadline = std::chrono::minutes(30);
inline constexpr qint64 kDefaultMaxAnswerBytes = qint64(64) * 1024 * 1024;
// The most one page of a list may need (HttpClient::getPage): a longer answer is refused before it is
// read whole, let alone parsed.
inline constexpr qint64 kMaxPageAnswerBytes = qint64(8) * 1024 * 1024;
inline constexpr qint64 kDefaultMaxDownloadBytes = qint64(1024) * 1024 * 1024;

struct HttpClientOptions {
  // Read on every request (the base URL can change while the program runs); a request's relative
  // path is appended to it as it is.
  std::function<QString()> baseUrl;
  // Sent with every request unless the request sets a field of the same name.
  HttpHeaders headers;
  // The client's limits; absent means no limit. Every request has an overall deadline unless a
  // caller removes it.
  TransferTimeouts timeouts = [] {
    TransferTimeouts limits;
    limits.total = kDefaultRequestDeadline;
    return limits;
  }();
  // A download's overall deadline, unless the download gives its own.
  std::chrono::milliseconds downloadDeadline = kDefaultDownloadDeadline;
  // The most bytes an answer's body may hold in memory; a longer one fails (HttpError Unknown).
  qint64 maxAnswerBytes = kDefaultMaxAnswerBytes;
  // The most bytes a download may write to its file; a longer one fails and leaves no file.
  qint64 maxDownloadBytes = kDefaultMaxDownloadBytes;
  // Off: any status outside 2xx fails as HttpError BadResponse. On: every status below 500 is
  // handed back as an answer and only 5xx fails.
  bool statusesBelow500AreAnswers = false;
};

}  // namespace orvo::net
