#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

namespace orvo {

// Resumes the awaiting coroutine after `duration` on the current thread's event loop. Never resumes
// synchronously: a zero (or negative) duration resumes on the next turn of the loop.
QCoro::Task<> delay(std::chrono::milliseconds duration);

class Clock;

// Resumes after `duration` has passed on `clock` (a FakeClock resumes as it is advanced).
QCoro::Task<> delay(std::chrono::milliseconds duration, const Clock& clock);

}  // namespace orvo
