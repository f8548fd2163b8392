#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvo::net {

// The file part of a multipart form.
struct MultipartFile {
  QString fieldName;
  QString fileName;
  QString contentType;  // "application/octet-stream" when empty
  QByteArray bytes;

  bool operator==(const MultipartFile&) const = default;
};

// A multipart/form-data body: text fields in the order they were added (a name may repeat) and at
// most one file part, which is written after the fields.
class MultipartForm {
public:
  using Field = std::pair<QString, QString>;

  MultipartForm& addField(const QString& name, const QString& value);
  MultipartForm& setFile(MultipartFile file);

  const QList<Field>& fields() const { return fields_; }
  const std::optional<MultipartFile>& file() const { return file_; }

  // The encoded body for `boundary` (which must not occur in any part). Throws
  // std::invalid_argument when the file's content type holds a line break.
  QByteArray encode(const QByteArray& boundary) const;

  bool operator==(const MultipartForm&) const = default;

private:
  QList<Field> fields_;
  std::optional<MultipartFile> file_;
};

}  // namespace orvo::net
