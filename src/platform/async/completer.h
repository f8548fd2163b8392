#pragma once

// A value that arrives later, set from outside a coroutine: a dialog that closes, a user's choice.
// complete() stores the value once (later calls are ignored); every coroutine awaiting future() resumes
// on the next turn of the event loop, never inside complete(), so the code that completes goes on
// undisturbed; a waiter whose owner is gone meanwhile is dropped instead (see task_chain.h). Copies share
// one state.
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/async/task_chain.h"

namespace orvo {

template <typename T>
class Completer {
  struct State {
    std::optional<T> value;
    std::vector<detail::SuspendedCoroutine> waiters;
  };

  // Kept behind the shared state (never inside the awaiter), as GCC 12 copies awaiters. The awaiter holds
  // a plain pointer (the awaiting frame keeps the state alive): GCC 12 destroys an aggregate awaiter built
  // in the co_await expression twice, which would give up a shared reference that was never taken.
  struct Awaiter {
    State* state;
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.emplace_back(handle); }
    void await_resume() const noexcept {}
  };

public:
  bool isCompleted() const { return state_->value.has_value(); }

  // Const: copies handed to callbacks share the state, and complete() changes only that state.
  void complete(T value) const {
    if (state_->value) return;
    state_->value.emplace(std::move(value));
    auto waiters = std::exchange(state_->waiters, {});
    for (auto& waiter : waiters) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [waiter = std::move(waiter)] { waiter.resume(); }, Qt::QueuedConnection);
    }
  }

  // The value, once complete() gave it.
  QCoro::Task<T> future() const { return wait(state_); }

private:
  static QCoro::Task<T> wait(std::shared_ptr<State> state) {
    co_await Awaiter{state.get()};
    co_return T(*state->value);
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvo
