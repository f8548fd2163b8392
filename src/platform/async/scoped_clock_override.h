#pragma once

#include "platform/async/clock.h"

namespace orvo {

// Makes `clock` the process-wide clock for the lifetime of this object, then puts back whatever was there
// before (overrides nest). The clock must outlive the override.
class ScopedClockOverride {
public:
  explicit ScopedClockOverride(Clock& clock);
  ~ScopedClockOverride();

  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
  Clock* previous_;
};

}  // namespace orvo
