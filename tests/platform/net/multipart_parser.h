#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace orvo::net::test {

// One part of a multipart/form-data body as a server reads it.
struct ParsedPart {
  QByteArray name;
  std::optional<QByteArray> fileName;
  QByteArray contentType;
  QByteArray data;
};

// Splits `body` by the boundary named in `contentType`; nothing when the body is malformed.
std::optional<QList<ParsedPart>> parseMultipart(const QByteArray& body, const QByteArray& contentType);

}  // namespace orvo::net::test
