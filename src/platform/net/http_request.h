#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

#include "platform/net/cancel_token.h"
#include "platform/net/http_body.h"
#include "platform/net/http_headers.h"
#include "platform/net/transfer_timeouts.h"

namespace orvo::net {

using QueryItems = QList<std::pair<QString, QString>>;

// One request as a caller describes it and as interceptors see it.
struct HttpRequest {
  QString method = QStringLiteral("GET");
  // Appended to the client's base URL as it stands ("/companies/3/branches"), or an absolute
  // "http://" / "https://" URL used as it is. Ids and free text in it must be percent-encoded.
  QString path;
  // Query parameters in plain (decoded) form; they are percent-encoded when the URL is built.
  QueryItems query;
  HttpHeaders headers;
  HttpBody body;
  // Per-request overrides of the client's limits (absent limits keep the client's).
  TransferTimeouts timeouts;
  // A lower cap than the client's for this answer's body (a page of a list); it never raises the client's.
  std::optional<qint64> maxAnswerBytes;
  // Per-request override of the client's "statuses below 500 are answers" switch.
  std::optional<bool> statusesBelow500AreAnswers;
  std::optional<CancelToken> cancelToken;
  // Never sent a second time by the transport itself. Qt sends a request again on its own when the
  // connection closes before any answer, although the server may have acted on it; with this set that
  // failure reaches the caller instead (ConnectionError), who can find out what became of the request.
  // For a request with a body only; its send limit is then measured less closely.
  bool sendOnce = false;
  // Told as the body of a 2xx answer arrives: the bytes so far and the size the answer announced, or -1
  // when it announced none (or only a compressed size). Not called for the bodies of other answers.
  std::function<void(qint64 received, qint64 total)> progress;

  // The absolute URL this request goes to (base URL, path and query). Set by the client before the
  // interceptors run; whatever it holds after them is what is requested.
  QUrl url;
};

}  // namespace orvo::net
