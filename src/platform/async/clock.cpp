#include "platform/async/clock.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include "platform/async/system_clock.h"

namespace orvo {

namespace {
std::atomic<Clock*> _clockOverride{nullptr};

class _QtClockTimer final : public ClockTimer {
public:
  _QtClockTimer(std::chrono::milliseconds after, std::function<void()> fire) : timer_(new QTimer) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    timer_->start(std::max(after, std::chrono::milliseconds{0}));
  }
  ~_QtClockTimer() override {
    // The timer may be the one whose signal is being delivered right now: stop it and let the event
    // loop delete it.
    timer_->stop();
    QObject::disconnect(timer_, nullptr, nullptr, nullptr);
    timer_->deleteLater();
  }

private:
  QTimer* timer_;
};

}  // namespace

std::unique_ptr<ClockTimer> Clock::startTimer(std::chrono::milliseconds after, std::function<void()> fire) const {
  return std::make_unique<_QtClockTimer>(after, std::move(fire));
}

Clock& systemClock() {
  if (Clock* installed = _clockOverride.load(std::memory_order_acquire)) return *installed;
  static SystemClock real;
  return real;
}

namespace detail {
const Clock& realTimeClock() {
  static SystemClock real;
  return real;
}

Clock* exchangeClockOverride(Clock* next) { return _clockOverride.exchange(next, std::memory_order_acq_rel); }
}  // namespace detail

}  // namespace orvo
