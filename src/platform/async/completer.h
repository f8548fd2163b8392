#pragma once

// A value that arrives later, set from outside a coroutine: a dialog that closes, a user's choice.
// complete() stores the value once (later calls are ignored); every coroutine awaiting future() resumes
// on the next turn of the event loop, never inside complete(), so the code that completes goes on
// undisturbed; a waiter whose owner is gone meanwhile is dropped instead (see task_chain.h). Copies share
// one state. Once the last copy is gone without a value nobody can complete any more: the waiters' chains
// are dropped on the next turn of the event loop, so work waiting for an answer that can no longer come
// releases what it holds. A copy kept by the waiting frame itself keeps it waiting.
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

  // What the copies share; the waiting frames keep only the State.
  struct Source {
    std::shared_ptr<State> state = std::make_shared<State>();
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
      if (state->value || state->waiters.empty()) return;
      auto waiters = std::exchange(state->waiters, {});
      auto* app = QCoreApplication::instance();
      for (auto& waiter : waiters) {
        if (app) {
          QMetaObject::invokeMethod(app, [waiter = std::move(waiter)] { waiter.drop(); }, Qt::QueuedConnection);
        } else {
          waiter.drop();
        }
      }
    }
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
  bool isCompleted() const { return source_->state->value.has_value(); }

  // Const: copies handed to callbacks share the state, and complete() changes only that state.
  void complete(T value) const {
    State& state = *source_->state;
    if (state.value) return;
    state.value.emplace(std::move(value));
    auto waiters = std::exchange(state.waiters, {});
    for (auto& waiter : waiters) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [waiter = std::move(waiter)] { waiter.resume(); }, Qt::QueuedConnection);
    }
  }

  // The value, once complete() gave it.
  QCoro::Task<T> future() const { return wait(source_->state); }

private:
  static QCoro::Task<T> wait(std::shared_ptr<State> state) {
    co_await Awaiter{state.get()};
    co_return T(*state->value);
  }

  std::shared_ptr<Source> source_ = std::make_shared<Source>();
};

}  // namespace orvo
