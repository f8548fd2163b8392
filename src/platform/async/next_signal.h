#pragma once

// nextSignal(sender, signal): resumes the awaiting coroutine on the turn of the event loop after `sender`
// next emits `signal` (its arguments are dropped) or is destroyed, through the chain's owners (see
// task_chain.h). awaitFuture(future): the same for a QFuture's result, which it takes out of the future's
// store (other copies of the future hold it no longer).
#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <utility>

#include "platform/async/task_chain.h"

namespace orvo {

namespace detail {

// Waits for one wake-up; lives in the awaiting frame, so a dropped frame takes its connections with it.
class SignalWait final : public QObject {
 public:
  bool fired() const { return fired_; }

  template <typename Sender, typename Signal>
  void watch(Sender* sender, Signal signal) {
    QObject::connect(
        sender, signal, this, [this] { wake(); }, Qt::QueuedConnection);
    QObject::connect(
        sender, &QObject::destroyed, this, [this] { wake(); }, Qt::QueuedConnection);
  }

  struct Awaiter {
    SignalWait* wait;
    bool await_ready() const noexcept { return wait->fired_; }
    void await_suspend(std::coroutine_handle<> handle) { wait->waiter_ = SuspendedCoroutine(handle); }
    void await_resume() const noexcept {}
  };

 private:
  void wake() {
    if (fired_) return;
    fired_ = true;
    if (waiter_) std::exchange(waiter_, {}).resume();
  }

  bool fired_ = false;
  SuspendedCoroutine waiter_;
};

}  // namespace detail

template <typename Sender, typename Signal>
QCoro::Task<> nextSignal(Sender* sender, Signal signal) {
  if (!sender) co_return;
  detail::SignalWait wait;
  wait.watch(sender, signal);
  co_await detail::SignalWait::Awaiter{&wait};
}

template <typename T>
QCoro::Task<T> awaitFuture(QFuture<T> future) {
  if (!future.isFinished()) {
    QFutureWatcher<T> watcher;
    detail::SignalWait wait;
    wait.watch(&watcher, &QFutureWatcher<T>::finished);
    watcher.setFuture(future);
    co_await detail::SignalWait::Awaiter{&wait};
  }
  // Taken out of the future's store, so that nothing else shares it (an image handed over copies nothing).
  co_return future.takeResult();
}

}  // namespace orvo
