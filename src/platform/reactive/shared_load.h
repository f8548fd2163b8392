#pragma once

// One asynchronous result that any number of coroutines await together: the load in flight of an
// asynchronous provider. Awaiters are resumed on the next event-loop turn after it settles, never
// from inside the container's own bookkeeping.
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/async/task_chain.h"

namespace orvo::detail {

// Runs `resume` on the next event-loop turn (at once when there is no application object).
void postResume(std::function<void()> resume);

template <typename T>
class SharedLoad {
public:
  bool settled() const { return settled_; }
  bool hasWaiters() const { return !waiters_.empty(); }

  void settleValue(T value) {
    if (settled_) return;
    value_.emplace(std::move(value));
    settle();
  }
  void settleError(std::exception_ptr error) {
    if (settled_) return;
    error_ = std::move(error);
    settle();
  }

  // Awaits a load through a pointer: the compiler may copy an awaiter, and every copy must reach the
  // same load.
  class Awaiter {
  public:
    explicit Awaiter(std::shared_ptr<SharedLoad> load) : load_(std::move(load)) {}
    bool await_ready() const noexcept { return load_->settled_; }
    void await_suspend(std::coroutine_handle<> waiter) { load_->waiters_.emplace_back(waiter); }
    T await_resume() const {
      if (load_->error_) std::rethrow_exception(load_->error_);
      return *load_->value_;
    }

  private:
    std::shared_ptr<SharedLoad> load_;
  };

private:
  void settle() {
    settled_ = true;
    if (waiters_.empty()) return;
    postResume([waiters = std::exchange(waiters_, {})] {
      for (auto& waiter : waiters) waiter.resume();
    });
  }

  bool settled_ = false;
  std::optional<T> value_;
  std::exception_ptr error_;
  std::vector<SuspendedCoroutine> waiters_;
};

// Awaits `load`, keeping it alive meanwhile; touches nothing else, so it is safe after the
// container is gone.
template <typename T>
QCoro::Task<T> awaitLoad(std::shared_ptr<SharedLoad<T>> load) {
  co_return co_await typename SharedLoad<T>::Awaiter(load);
}

}  // namespace orvo::detail
