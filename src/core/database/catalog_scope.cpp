/*
 * Formats instants as fixed-width UTC text with milliseconds, for the cache.
 */
#include "core/database/catalog_scope.h"

namespace orvo {

QString cacheTimestamp(const QDateTime& instant) {
  return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

}  // namespace orvo
