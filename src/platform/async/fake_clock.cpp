#include "platform/async/fake_clock.h"

#include <stdexcept>

namespace orvo {

namespace {
constexpr qint64 _defaultStartMs = 1704067200000;  // 2024-01-01T00:00:00Z
}  // namespace

FakeClock::FakeClock() : ms_(_defaultStartMs) {}

FakeClock::FakeClock(const QDateTime& start) { set(start); }

QDateTime FakeClock::now() const { return QDateTime::fromMSecsSinceEpoch(ms_, Qt::UTC); }

void FakeClock::set(const QDateTime& instant) {
  if (!instant.isValid()) throw std::invalid_argument("FakeClock: invalid instant");
  ms_ = instant.toMSecsSinceEpoch();
}

}  // namespace orvo
