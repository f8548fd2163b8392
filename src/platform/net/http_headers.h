#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvo::net {

// An ordered list of HTTP header fields whose names compare case-insensitively.
class HttpHeaders {
public:
  using Field = std::pair<QString, QString>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields);

  // Replaces every field of that name with one field (kept where the first one stood).
  void set(const QString& name, const QString& value);
  // Appends a field, keeping earlier ones of the same name.
  void add(const QString& name, const QString& value);
  void remove(const QString& name);

  bool contains(const QString& name) const;
  // The first field of that name, or an empty text.
  QString value(const QString& name) const;
  QStringList values(const QString& name) const;

  const QList<Field>& fields() const { return fields_; }
  bool isEmpty() const { return fields_.isEmpty(); }
  qsizetype size() const { return fields_.size(); }

  bool operator==(const HttpHeaders&) const = default;

private:
  QList<Field> fields_;
};

}  // namespace orvo::net
