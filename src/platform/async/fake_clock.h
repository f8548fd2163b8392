#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/clock.h"

namespace orvo {

// A clock that only moves when told to. Starts at 2024-01-01T00:00:00Z unless given another instant.
//
// Its timers fire only while it is advanced: advance() walks to the due instant of each timer in turn
// (earliest first, then in the order they were started), sets the clock there and calls the timer, so
// work a timer starts (another timer, a time-out) sees the right time and fires within the same advance
// when it comes due in time. Going back, set() and setMs() move the clock without firing anything.
class FakeClock final : public Clock {
public:
  FakeClock();
  explicit FakeClock(const QDateTime& start);  // throws std::invalid_argument for an invalid instant
  ~FakeClock() override;

  QDateTime now() const override;
  qint64 nowMs() const override;

  void set(const QDateTime& instant);  // throws std::invalid_argument for an invalid instant
  void setMs(qint64 msSinceEpoch);
  void advance(std::chrono::milliseconds by);

  std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds after, std::function<void()> fire) const override;
  // How long until the earliest pending timer is due; nothing when none is pending.
  std::optional<std::chrono::milliseconds> nextTimerIn() const;

  struct State;

private:
  std::shared_ptr<State> state_;
};

}  // namespace orvo
