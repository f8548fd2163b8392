/*
 * Builds the answers that handlers and injected faults give, and words their status lines. The
 * factories fill a fresh HttpResponse with a status and, where there is a body, its UTF-8 bytes
 * and Content-Type. The with... calls then change that same object and return it, so they can be
 * chained.
 */
#include "backend/http/http_response.h"

namespace orvo::backend {

HttpResponse HttpResponse::json(int status, const Json& body) {
  HttpResponse response;
  response.status = status;
  response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
  // Indent -1 gives JSON on one line. The replace handler turns invalid UTF-8 in a string into
  // U+FFFD, where the default one would throw.
  const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  response.body = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  return response;
}

HttpResponse HttpResponse::message(int status, const QString& message) {
  // The inner braces are one key and value, which the JSON library reads as an object: "Not
  // found." gives {"message":"Not found."}.
  return json(status, Json{{"message", message.toStdString()}});
}

HttpResponse HttpResponse::text(int status, const QString& text) {
  HttpResponse response;
  response.status = status;
  response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "text/plain; charset=utf-8"));
  response.body = text.toUtf8();
  return response;
}

HttpResponse HttpResponse::empty(int status) {
  HttpResponse response;
  response.status = status;
  return response;
}

HttpResponse& HttpResponse::withHeader(const QByteArray& name, const QByteArray& value) {
  // Appends without replacing, and header() returns the first match. A caller that wants a single
  // value checks first, as LocalBackend::handle() does for Date.
  headers.append(std::pair(name, value));
  return *this;
}

HttpResponse& HttpResponse::withDelay(int ms) {
  delayMs = ms;
  return *this;
}

QByteArray HttpResponse::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

bool HttpResponse::statusAllowsBody(int status) { return status >= 200 && status != 204 && status != 304; }

QByteArray HttpResponse::reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 419: return "Page Expired";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: break;
  }
  // Each test has only a lower bound, so the highest must come first: 418 fails the first and
  // becomes "Client Error".
  if (status >= 500) return "Server Error";
  if (status >= 400) return "Client Error";
  if (status >= 300) return "Redirection";
  if (status >= 200) return "Success";
  return "Informational";
}

}  // namespace orvo::backend
