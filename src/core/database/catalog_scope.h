#pragma once

#include <QDateTime>
#include <QString>

namespace orvo {

// One company and one branch, as the back end names them. Every row of the catalogue cache belongs to
// one scope, and every cache operation is given its scope by the caller: no repository reads the
// selected company and branch itself.
struct CatalogScope {
  QString companyId;
  QString branchId;

  bool operator==(const CatalogScope&) const = default;
};

// The form in which the cache stores the instants it writes: UTC, extended ISO 8601 with three
// fraction digits and a trailing "Z" ("2026-03-01T09:30:00.123Z"). Ordering such texts orders the
// instants.
QString cacheTimestamp(const QDateTime& instant);

}  // namespace orvo
