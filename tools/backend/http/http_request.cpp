/*
 * Gives access to the parts of a request and works out the derived ones. setTarget splits the
 * request line's target, readBearerToken and parseBody read the headers and so must run after
 * these are filled, and the form lookups find nothing until parseBody has filled parts. Header
 * names are compared without regard to case, while query and form names must match exactly.
 */
#include "backend/http/http_request.h"

#include <QUrl>

namespace orvo::backend {

namespace {

QString decodeQueryComponent(QByteArray component) {
  // Must come before percent-decoding, so that "%2B" still yields a real plus sign.
  component.replace('+', ' ');
  return QUrl::fromPercentEncoding(component);
}

// "Application/JSON; charset=utf-8" becomes "application/json".
QByteArray mediaType(const QByteArray& contentType) {
  const qsizetype semicolon = contentType.indexOf(';');
  return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

// Tells a header sent with an empty value from an absent one, which header() cannot.
bool HttpRequest::hasHeader(const QByteArray& name) const {
  for (const auto& entry : headers) {
    if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QList<QByteArray> HttpRequest::headerValues(const QByteArray& name) const {
  QList<QByteArray> values;
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) values.append(value);
  }
  return values;
}

QList<std::pair<QString, QString>> HttpRequest::queryItems() const {
  QList<std::pair<QString, QString>> items;
  if (rawQuery.isEmpty()) return items;
  for (const QByteArray& piece : rawQuery.split('&')) {
    if (piece.isEmpty()) continue;
    // Only the first '=' separates, so "a=b=c" is "a" with the value "b=c". In "a=1&&b" the empty
    // piece is skipped and "b" gets a null string.
    const qsizetype eq = piece.indexOf('=');
    if (eq < 0) {
      items.append({decodeQueryComponent(piece), QString()});
    } else {
      items.append({decodeQueryComponent(piece.left(eq)), decodeQueryComponent(piece.mid(eq + 1))});
    }
  }
  return items;
}

std::optional<QString> HttpRequest::queryValue(const QString& name) const {
  for (const auto& [key, value] : queryItems()) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// The pointer leads into parts, so it lasts only until parts changes, for instance by another
// parseBody.
const MultipartPart* HttpRequest::part(const QString& name) const {
  for (const MultipartPart& p : parts) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::optional<QString> HttpRequest::formValue(const QString& name) const {
  if (const MultipartPart* p = part(name)) return p->text();
  return std::nullopt;
}

bool HttpRequest::setTarget(const QByteArray& requestTarget) {
  if (!requestTarget.startsWith('/')) return false;
  target = requestTarget;
  QByteArray pathPart = requestTarget;
  // The fragment is cut first, so a '?' after '#' starts no query: "/a?x=1#f?g" gives path "/a"
  // and query "x=1".
  const qsizetype fragment = pathPart.indexOf('#');
  if (fragment >= 0) pathPart.truncate(fragment);
  const qsizetype question = pathPart.indexOf('?');
  if (question >= 0) {
    rawQuery = pathPart.mid(question + 1);
    pathPart.truncate(question);
  } else {
    rawQuery.clear();
  }
  path = QString::fromLatin1(pathPart);
  return true;
}

void HttpRequest::readBearerToken() {
  const QByteArray authorization = header("Authorization").trimmed();
  constexpr QByteArrayView scheme("Bearer ");
  // The header is already trimmed, so a bare "Bearer" is too short to match and leaves the token
  // empty.
  if (authorization.size() > scheme.size() &&
      authorization.left(scheme.size()).compare(scheme, Qt::CaseInsensitive) == 0) {
    bearerToken = QString::fromLatin1(authorization.mid(scheme.size()).trimmed());
  } else {
    bearerToken.clear();
  }
}

bool HttpRequest::parseBody(QString* error) {
  // Earlier results are dropped first, so a failed or repeated parse leaves nothing stale behind.
  json.reset();
  parts.clear();
  const QByteArray type = mediaType(header("Content-Type"));
  if (type == "application/json" || type.endsWith("+json")) {
    // An empty body under a JSON type is accepted; json stays unset, which differs from a body
    // holding "null".
    if (body.trimmed().isEmpty()) return true;
    // With exceptions turned off, the parser reports bad input as a discarded value.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded()) {
      if (error) *error = QStringLiteral("The request body is not valid JSON.");
      return false;
    }
    json = std::move(parsed);
    return true;
  }
  if (type == "multipart/form-data") {
    auto parsed = parseMultipart(header("Content-Type"), body);
    if (!parsed) {
      if (error) *error = QStringLiteral("The request body is not valid multipart/form-data.");
      return false;
    }
    parts = std::move(*parsed);
  }
  return true;
}

}  // namespace orvo::backend
