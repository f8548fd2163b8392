#pragma once

#include <chrono>

#include "platform/async/clock.h"

namespace orvo {

// A clock that only moves when told to. Starts at 2024-01-01T00:00:00Z unless given another instant.
class FakeClock final : public Clock {
public:
  FakeClock();
  explicit FakeClock(const QDateTime& start);  // throws std::invalid_argument for an invalid instant

  QDateTime now() const override;
  qint64 nowMs() const override { return ms_; }

  void set(const QDateTime& instant);  // throws std::invalid_argument for an invalid instant
  void setMs(qint64 msSinceEpoch) { ms_ = msSinceEpoch; }
  void advance(std::chrono::milliseconds by) { ms_ += by.count(); }

private:
  qint64 ms_ = 0;
};

}  // namespace orvo
