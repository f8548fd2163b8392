#include "platform/async/clock.h"

#include <atomic>

#include "platform/async/system_clock.h"

namespace orvo {

namespace {
std::atomic<Clock*> _clockOverride{nullptr};
}  // namespace

Clock& systemClock() {
  if (Clock* installed = _clockOverride.load(std::memory_order_acquire)) return *installed;
  static SystemClock real;
  return real;
}

namespace detail {
Clock* exchangeClockOverride(Clock* next) { return _clockOverride.exchange(next, std::memory_order_acq_rel); }
}  // namespace detail

}  // namespace orvo
