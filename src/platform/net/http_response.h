#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "platform/net/http_headers.h"
#include "platform/net/json.h"

namespace orvo::net {

// A server's answer.
struct HttpResponse {
  int statusCode = 0;
  QString reason;
  HttpHeaders headers;
  QByteArray body;
  // The decoded body: the parsed JSON value when the content type says JSON and the body parses
  // (nesting no deeper than readJson allows), otherwise the body as text (a JSON string); null when the
  // body is empty.
  Json data;
  // The URL that gave this answer (after redirects).
  QUrl url;

  bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }

  // Decodes `body` as `data` above for the given Content-Type header value.
  static Json decodeBody(const QByteArray& body, const QString& contentType);
};

}  // namespace orvo::net
