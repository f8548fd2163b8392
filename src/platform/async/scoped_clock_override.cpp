/*
 * Swaps the override in, keeps the pointer it replaced and swaps that back on destruction.
 */
#include "platform/async/scoped_clock_override.h"

namespace orvo {

ScopedClockOverride::ScopedClockOverride(Clock& clock) : previous_(detail::exchangeClockOverride(&clock)) {}

ScopedClockOverride::~ScopedClockOverride() { detail::exchangeClockOverride(previous_); }

}  // namespace orvo
