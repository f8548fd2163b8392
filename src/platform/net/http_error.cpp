/*
 * Gives each failure kind its name and builds the exception text from that name and the message.
 */
#include "platform/net/http_error.h"

namespace orvo::net {

QString httpErrorKindName(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::ConnectTimeout: return QStringLiteral("ConnectTimeout");
    case HttpErrorKind::SendTimeout: return QStringLiteral("SendTimeout");
    case HttpErrorKind::ReceiveTimeout: return QStringLiteral("ReceiveTimeout");
    case HttpErrorKind::Cancel: return QStringLiteral("Cancel");
    case HttpErrorKind::ConnectionError: return QStringLiteral("ConnectionError");
    case HttpErrorKind::BadResponse: return QStringLiteral("BadResponse");
    case HttpErrorKind::Unknown: return QStringLiteral("Unknown");
  }
  // Reached only by a value outside the enum; without a default case the compiler can warn when a
  // new kind is left out.
  return QStringLiteral("Unknown");
}

// what_ is made from the members, as the parameters have been moved from by then; this relies on
// its being declared after them. A result reads "ReceiveTimeout: The server did not answer in
// time."
HttpError::HttpError(HttpErrorKind kind, QString message, QUrl url, std::optional<HttpResponse> response)
    : kind_(kind),
      message_(std::move(message)),
      url_(std::move(url)),
      response_(std::move(response)),
      what_(QString(httpErrorKindName(kind_) + QStringLiteral(": ") + message_).toStdString()) {}

}  // namespace orvo::net
