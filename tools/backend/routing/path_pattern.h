#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvo::backend {

// A path with named parameters, "/api/pos/v1/companies/{companyId}/branches/{branchId}/products/{id}".
// A parameter matches one whole, non-empty segment; its value is percent-decoded ("%2F" stays inside the
// segment). Literal segments compare with the decoded segment. Throws std::invalid_argument on a malformed
// pattern, since that is a mistake in the code that registers it.
class PathPattern {
 public:
  explicit PathPattern(const QString& pattern);

  const QString& text() const { return text_; }
  bool hasParameter(const QString& name) const;
  int literalCount() const { return literalCount_; }

  // The decoded parameters when the percent-encoded path matches; nullopt otherwise.
  std::optional<QMap<QString, QString>> match(const QString& encodedPath) const;

 private:
  struct Segment {
    QString text;  // literal text, or the parameter's name
    bool parameter = false;
  };

  QString text_;
  QList<Segment> segments_;
  int literalCount_ = 0;
};

}  // namespace orvo::backend
