#include "platform/async/delay.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>

#include "platform/async/clock.h"

namespace orvo {

QCoro::Task<> delay(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setSingleShot(true);
  // Retry and focus delays are short and meant exactly; a coarse timer may fire a few percent early.
  timer.setTimerType(Qt::PreciseTimer);
  timer.start(std::max(duration, std::chrono::milliseconds{0}));
  co_await timer;
}

}  // namespace orvo

namespace orvo {

namespace {

struct _ClockWait {
  std::coroutine_handle<> waiter;
  bool fired = false;
};

struct _ClockWaitAwaiter {
  _ClockWait* wait;
  bool await_ready() const noexcept { return wait->fired; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { wait->waiter = handle; }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<> delay(std::chrono::milliseconds duration, const Clock& clock) {
  auto wait = std::make_shared<_ClockWait>();
  const std::unique_ptr<ClockTimer> timer = clock.startTimer(duration, [raw = wait.get()] {
    raw->fired = true;
    if (auto handle = std::exchange(raw->waiter, {})) handle.resume();
  });
  co_await _ClockWaitAwaiter{wait.get()};
}

}  // namespace orvo
