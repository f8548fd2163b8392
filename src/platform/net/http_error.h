#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <string>

#include "platform/net/http_response.h"

namespace orvo::net {

enum class HttpErrorKind {
  ConnectTimeout,   // the connection (TCP, TLS) was not established in time
  SendTimeout,      // the request body was not sent in time
  ReceiveTimeout,   // the server stayed silent too long after the request was sent
  Cancel,           // cancelled through a CancelToken
  ConnectionError,  // refused, host not found, connection lost, network down
  BadResponse,      // the server answered with a status the request does not accept
  Unknown,          // anything else (TLS failure, bad redirect, a request that cannot be built, ...)
};

// The name of a kind, e.g. "ReceiveTimeout".
QString httpErrorKindName(HttpErrorKind kind);

// The failure of an HTTP exchange. The message never holds the URL (which may carry ids and
// search text); the URL is kept apart.
class HttpError : public std::exception {
public:
  HttpError(HttpErrorKind kind, QString message, QUrl url, std::optional<HttpResponse> response = std::nullopt);

  HttpErrorKind kind() const { return kind_; }
  const QString& message() const { return message_; }
  const QUrl& url() const { return url_; }
  // The server's answer; always present for BadResponse.
  const std::optional<HttpResponse>& response() const { return response_; }
  // The answer's status code, or 0 when there is no answer.
  int statusCode() const { return response_ ? response_->statusCode : 0; }
  // The request never reached the server: no connection was made (refused, host or proxy not found,
  // connecting timed out). Any other failure without an answer may have come after the server got it.
  bool requestNeverLeft() const { return neverLeft_ || kind_ == HttpErrorKind::ConnectTimeout; }
  HttpError& markRequestNeverLeft() {
    neverLeft_ = true;
    return *this;
  }

  const char* what() const noexcept override { return what_.c_str(); }

private:
  HttpErrorKind kind_;
  QString message_;
  QUrl url_;
  std::optional<HttpResponse> response_;
  bool neverLeft_ = false;
  std::string what_;
};

}  // namespace orvo::net
