#pragma once

#include <QUrl>

namespace orvo {

// Whether two addresses share an origin: the same scheme and host (both ignoring case) and the same
// port, a missing port counting as the scheme's default (443 for https, 80 otherwise). An invalid
// address shares no origin.
bool isSameOrigin(const QUrl& a, const QUrl& b);

}  // namespace orvo
