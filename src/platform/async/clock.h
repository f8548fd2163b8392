#pragma once

// Where the program reads the time. Code that needs "now" takes a `Clock&` (or reads `systemClock()`), so
// tests can drive time with a FakeClock instead of waiting for it.
#include <QDateTime>
#include <QtGlobal>

namespace orvo {

class Clock {
public:
  virtual ~Clock() = default;

  // The current instant, in UTC (call toLocalTime() for display).
  virtual QDateTime now() const = 0;

  // The current instant as milliseconds since the Unix epoch.
  virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

// The process-wide clock: the real one, unless a ScopedClockOverride is in force.
Clock& systemClock();

namespace detail {
// Installs `next` as the process-wide clock (nullptr: the real one) and returns the previous override.
// Only ScopedClockOverride calls this.
Clock* exchangeClockOverride(Clock* next);
}  // namespace detail

}  // namespace orvo
