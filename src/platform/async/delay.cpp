#include "platform/async/delay.h"

#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>

#include "platform/async/clock.h"
#include "platform/async/task_chain.h"

namespace orvo {

namespace {

struct _Wait {
  detail::SuspendedCoroutine waiter;
  bool fired = false;

  void fire() {
    fired = true;
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

struct _WaitAwaiter {
  _Wait *wait;
  bool await_ready() const noexcept { return wait->fired; }
  void await_suspend(std::coroutine_handle<> handle) { wait->waiter = detail::SuspendedCoroutine(handle); }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<> delay(std::chrono::milliseconds duration) {
  _Wait wait;
  // Lives in this frame: a dropped frame stops it.
  QTimer timer;
  timer.setSingleShot(true);
  // Retry and focus delays are short and meant exactly; a coarse timer may fire
  // a few percent early.
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &timer, [raw = &wait] { raw->fire(); });
  timer.start(std::max(duration, std::chrono::milliseconds{0}));
  co_await _WaitAwaiter{&wait};
}

QCoro::Task<> delay(std::chrono::milliseconds duration, const Clock &clock) {
  auto wait = std::make_shared<_Wait>();
  const std::unique_ptr<ClockTimer> timer = clock.startTimer(duration, [raw = wait.get()] { raw->fire(); });
  co_await _WaitAwaiter{wait.get()};
}

}  // namespace orvo
