/*
 * Reads the current time from Qt, as UTC or epoch milliseconds.
 */
#include "platform/async/system_clock.h"

namespace orvo {

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace orvo
