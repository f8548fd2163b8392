#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo::backend {

// One part of a multipart/form-data body. A file part has a file name; a plain field has none.
struct MultipartPart {
  QString name;
  std::optional<QString> fileName;
  QByteArray contentType;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray data;

  bool isFile() const { return fileName.has_value(); }
  QString text() const { return QString::fromUtf8(data); }
};

// The value of one parameter of a header such as Content-Type or Content-Disposition
// (`boundary`, `name`, `filename`), unquoted; nullopt when absent.
std::optional<QByteArray> headerParameter(const QByteArray& headerValue, const QByteArray& parameter);

// Splits a multipart/form-data body into its parts, in the order they were sent (repeated names kept).
// nullopt when the Content-Type has no boundary or the body is not well-formed.
std::optional<std::vector<MultipartPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

}  // namespace orvo::backend
