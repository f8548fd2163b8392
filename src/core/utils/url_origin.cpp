/*
 * Compares two URLs by scheme, host and port; portOf fills in a missing port first, so https
 * without a port matches https on 443.
 */
#include "core/utils/url_origin.h"

namespace orvo {
namespace {

int portOf(const QUrl& url) { return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80); }

}  // namespace

bool isSameOrigin(const QUrl& a, const QUrl& b) {
  return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

}  // namespace orvo
