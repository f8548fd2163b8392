#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "backend/http/multipart_parser.h"
#include "backend/json.h"

namespace orvo::backend {

// One request as it arrived, plus what the back end worked out from it. The request log keeps copies of
// these, so tests can check exactly what a client sent: raw path and query, headers in order, raw body.
struct HttpRequest {
  // As sent.
  QByteArray method;                                 // upper case
  QByteArray target;                                 // request line target: path and query
  QString path;                                      // percent-encoded path, without the query
  QByteArray rawQuery;                               // after '?', still encoded
  QList<std::pair<QByteArray, QByteArray>> headers;  // in order, names as sent
  QByteArray body;

  // Worked out from the body (see parseBody).
  std::optional<Json> json;           // a JSON body
  std::vector<MultipartPart> parts;   // a multipart/form-data body, parts in order

  // Filled by the back end before a handler runs.
  QMap<QString, QString> params;  // path parameters, percent-decoded
  QString bearerToken;            // from "Authorization: Bearer <token>"; empty when absent
  QString userId;                 // the signed-in user when the token is valid; empty otherwise

  // First header of that name, ignoring case; empty when absent.
  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
  QList<QByteArray> headerValues(const QByteArray& name) const;

  QString param(const QString& name) const { return params.value(name); }

  // Query items decoded as a web server decodes them ('+' is a space), in order, repeats kept.
  QList<std::pair<QString, QString>> queryItems() const;
  std::optional<QString> queryValue(const QString& name) const;

  // The first part of that name and its text; nullptr / nullopt when absent.
  const MultipartPart* part(const QString& name) const;
  std::optional<QString> formValue(const QString& name) const;

  // Splits the target into path and query. false when the target is not an origin-form path.
  bool setTarget(const QByteArray& requestTarget);
  // Reads the token of an "Authorization: Bearer" header into bearerToken.
  void readBearerToken();
  // Parses a JSON or multipart/form-data body by its Content-Type. false (with a reason) when the
  // Content-Type announces one of them and the body does not hold it; other bodies are left raw.
  bool parseBody(QString* error);
};

}  // namespace orvo::backend
