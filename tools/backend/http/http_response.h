#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

#include "backend/json.h"

namespace orvo::backend {

// One answer: any status, any headers, a body (JSON, text or nothing) and an optional delay before it
// is written, or no answer at all. The server adds Content-Length and Connection itself.
struct HttpResponse {
  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  int delayMs = 0;
  // Nothing is written: the connection is closed as if the answer had been lost on the way (after the
  // delay, when there is one).
  bool dropConnection = false;

  static HttpResponse json(int status, const Json& body);
  static HttpResponse json(const Json& body) { return json(200, body); }
  // {"message": message}, the shape every error answer of the API has.
  static HttpResponse message(int status, const QString& message);
  static HttpResponse text(int status, const QString& text);
  // No body at all (Content-Length: 0, or no length where the status forbids a body).
  static HttpResponse empty(int status);

  HttpResponse& withHeader(const QByteArray& name, const QByteArray& value);
  HttpResponse& withDelay(int ms);
  // First header of that name, ignoring case; empty when absent.
  QByteArray header(const QByteArray& name) const;

  // Reason phrase for the status line ("Not Found"); a neutral one for codes without a known phrase.
  static QByteArray reasonPhrase(int status);
  // 1xx, 204 and 304 never carry a body.
  static bool statusAllowsBody(int status);
};

}  // namespace orvo::backend
