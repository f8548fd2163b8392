#pragma once

// Where the program reads the time. Code that needs "now" takes a `Clock&` (or reads `systemClock()`), so
// tests can drive time with a FakeClock instead of waiting for it.
#include <QDateTime>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace orvo {

// A one-shot timer started on a clock. Destroying it before it fired cancels it.
class ClockTimer {
public:
  virtual ~ClockTimer() = default;
};

class Clock {
public:
  virtual ~Clock() = default;

  // The current instant, in UTC (call toLocalTime() for display).
  virtual QDateTime now() const = 0;

  // The current instant as milliseconds since the Unix epoch.
  virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

  // Calls `fire` once, on the calling thread's event loop, when `after` has passed on this clock (a
  // zero or negative wait fires on the next turn at the earliest). This clock measures real time with
  // a QTimer; a FakeClock fires its timers as it is advanced. Keep the handle: destroying it cancels.
  virtual std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds after, std::function<void()> fire) const;
};

// The process-wide clock: the real one, unless a ScopedClockOverride is in force.
Clock& systemClock();

namespace detail {
// The machine's clock, whatever clock the process reads its "now" from.
const Clock& realTimeClock();

// Installs `next` as the process-wide clock (nullptr: the real one) and returns the previous override.
// Only ScopedClockOverride calls this.
Clock* exchangeClockOverride(Clock* next);
}  // namespace detail

}  // namespace orvo
